#include "scenefile/assets.h"

#include <algorithm>

namespace wr {

namespace {
void collect(const std::filesystem::path& folder, const std::vector<std::string>& extensions,
             std::map<std::string, std::filesystem::path>& into, std::vector<std::string>& problems) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return;
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const std::string ext = it->path().extension().string();
        if (std::find(extensions.begin(), extensions.end(), ext) != extensions.end()) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    for (auto& file : files) {
        const std::string name = file.stem().string();
        auto [at, inserted] = into.emplace(name, file);
        if (!inserted) problems.push_back(file.string() + ": resource name \"" + name + "\" is also " + at->second.string());
    }
}
}  // namespace

AssetCatalog AssetCatalog::scan(const std::filesystem::path& root) {
    AssetCatalog catalog;
    catalog.root_ = root;
    collect(root / "sprites", {".svg", ".png"}, catalog.sprites_, catalog.problems_);
    collect(root / "sounds", {".wav", ".ogg"}, catalog.sounds_, catalog.problems_);
    return catalog;
}

std::optional<std::filesystem::path> AssetCatalog::spritePath(const std::string& name) const {
    auto it = sprites_.find(name);
    if (it == sprites_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::filesystem::path> AssetCatalog::soundPath(const std::string& name) const {
    auto it = sounds_.find(name);
    if (it == sounds_.end()) return std::nullopt;
    return it->second;
}

}  // namespace wr
