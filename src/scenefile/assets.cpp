#include "scenefile/assets.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string_view>

namespace wr {

namespace {

// Every file under FOLDER with one of EXTENSIONS, as paths below it. A folder is read
// once by readdir, whose entries say what they are: only a link (or an entry of unknown
// kind) is looked at, and it counts as a file if it leads to one. Links to folders are
// not followed. The start reads a few hundred names this way, where a directory iterator
// asked the file system about each one (in the browser each ask goes through JavaScript).
void listFiles(const std::string& folder, const std::string& below, const std::vector<std::string>& extensions,
               std::vector<std::string>& into) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + std::string(name);
        const std::string relative = below.empty() ? std::string(name) : below + "/" + std::string(name);
        bool file = entry->d_type == DT_REG, folderHere = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat status {};
            if (stat(path.c_str(), &status) == 0) file = S_ISREG(status.st_mode);
            if (entry->d_type == DT_UNKNOWN && !file) {
                struct stat own {};
                folderHere = lstat(path.c_str(), &own) == 0 && S_ISDIR(own.st_mode);
            }
        }
        if (folderHere) {
            listFiles(path, relative, extensions, into);
        } else if (file) {
            const size_t dot = name.rfind('.');
            // ".svg" alone is a hidden file without an extension, as std::filesystem reads it.
            if (dot != std::string_view::npos && dot > 0 &&
                std::find(extensions.begin(), extensions.end(), name.substr(dot)) != extensions.end())
                into.push_back(relative);
        }
    }
    closedir(dir);
}

// Paths in the order of std::filesystem::path's comparison: folder by folder, so that
// "a/x.svg" comes before "a-b/x.svg" (a plain string comparison would put "-" first).
bool pathBefore(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        if (a[i] == b[i]) continue;
        if (a[i] == '/') return true;
        if (b[i] == '/') return false;
        return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    }
    return a.size() < b.size();
}

void collect(const std::filesystem::path& folder, const std::vector<std::string>& extensions,
             std::map<std::string, std::filesystem::path>& into, std::vector<std::string>& problems) {
    std::vector<std::string> files;
    listFiles(folder.string(), "", extensions, files);
    std::sort(files.begin(), files.end(), pathBefore);
    for (const std::string& relative : files) {
        const size_t slash = relative.rfind('/');
        const std::string base = slash == std::string::npos ? relative : relative.substr(slash + 1);
        const std::string name = base.substr(0, base.rfind('.'));
        const std::filesystem::path file = folder / relative;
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
