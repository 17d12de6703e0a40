// The scene loader's order of work and its problem list; the reading of each part of a
// scene file lives in the scene_loader_*.cpp files (see scene_loader_build.h).

#include "scenefile/scene_loader.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "scenefile/scene_loader_build.h"

namespace wr {

namespace scene_file {

// Inside the current directory the path is shown relative to it, elsewhere in full: from /game,
// /game/assets/a.toml becomes assets/a.toml, while /other/a.toml would need a leading ".." and
// stays absolute. lexically_relative gives an empty path when the two share no root, as on two
// Windows drives.
std::string shownPath(const fs::path& file) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(file, ec).lexically_normal();
    const fs::path here = fs::current_path(ec);
    if (!ec) {
        const fs::path relative = absolute.lexically_relative(here);
        if (!relative.empty() && *relative.begin() != "..") return relative.generic_string();
    }
    return absolute.generic_string();
}

// Tidies the path without looking at the file, so it need not exist and links are not followed.
fs::path normalAbsolute(const fs::path& file) {
    std::error_code ec;
    return fs::absolute(file, ec).lexically_normal();
}

const char* describe(const toml::node& n) {
    switch (n.type()) {
        case toml::node_type::string: return "a string";
        case toml::node_type::integer: return "an integer";
        case toml::node_type::floating_point: return "a float";
        case toml::node_type::boolean: return "a bool";
        case toml::node_type::array: return "an array";
        case toml::node_type::table: return "a table";
        default: return "a date or time";
    }
}

// Integers count too, so 1 and 1.0 read alike. TOML's inf and nan are refused here because a
// caller's range test can miss them: nan <= 0 is false.
std::optional<double> number(const toml::node& n) {
    if (auto i = n.as_integer()) return static_cast<double>(i->get());
    if (auto f = n.as_floating_point(); f && std::isfinite(f->get())) return f->get();
    return std::nullopt;
}

std::string withArticle(std::string_view noun) {
    const bool vowel = !noun.empty() && std::string_view("aeiou").find(noun.front()) != std::string_view::npos;
    return (vowel ? "an " : "a ") + std::string(noun);
}

std::string inQuotes(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    out += s;
    out += '"';
    return out;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out += separator;
        out += p;
    }
    return out;
}

// Members are initialised in the order the class declares them, not the order written here, so
// root_ and source_ must be declared before realRoot_, which uses both. A root with no real path
// falls back to its normalised form.
Build::Build(const Registry& registry, const AssetCatalog& assets, const SceneFiles& source, std::string sceneName,
             const Translation* translation, std::vector<PlayerTextAt>* texts)
    : registry_(registry),
      assets_(assets),
      source_(source),
      sceneName_(std::move(sceneName)),
      translation_(translation),
      texts_(texts),
      root_(normalAbsolute(assets.root())),
      realRoot_(source.realPath(root_).value_or(root_)) {}

// Fields, names and bindings are resolved after object() has gone over each entry. A problem in
// one step does not keep the next from running, so one run gathers them all, and a single one is
// enough to withhold the scene. Nothing here empties the lists, so a Build serves one run.
std::unique_ptr<Scene> Build::run(const fs::path& file, const std::string* text, std::vector<std::string>& errors) {
    scene_ = std::make_unique<Scene>(sceneName_);
    read(normalAbsolute(file), text, true, std::nullopt, nullptr, 0);
    for (size_t i = 0; i < entries_.size(); ++i) object(i);
    checkParentsUnique();
    for (auto& p : fields_) resolveField(p);
    for (auto& p : byName_) resolveByName(p);
    BindingResolver resolver(*scene_, registry_);
    for (auto& p : bindings_) resolveBinding(resolver, p);
    if (problems_.empty()) return std::move(scene_);
    flush(errors);
    return nullptr;
}

// The text is recorded as written, before translation, so the list holds the original whatever
// language is set.
std::string Build::playerText(const SourceFile& file, uint32_t line, const std::string& field, const std::string& text) {
    if (texts_ && !text.empty())
        texts_->push_back(PlayerTextAt{file.shown + ":" + std::to_string(line), objectPath_, field, text});
    return translation_ ? (*translation_)(text) : text;
}

void Build::problem(const SourceFile& file, uint32_t line, std::string text) {
    problems_.push_back(Problem{file.order, std::max<uint32_t>(line, 1), std::move(text)});
}
void Build::problem(const Written& at, std::string text) { problem(*at.file, at.line, std::move(text)); }

// In file order, then line order, one line each; the same problem reached twice (every
// object of an include with a bad parent) is told once.
void Build::flush(std::vector<std::string>& errors) {
    // Stable, so problems on one line keep the order they were found in.
    std::stable_sort(problems_.begin(), problems_.end(), [](const Problem& a, const Problem& b) {
        return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    std::unordered_set<std::string> told;
    for (const auto& p : problems_) {
        std::string text;
        // Keys and values quoted from a scene file may hold line breaks; written out as \n they
        // keep each problem on one line.
        for (char c : p.text) text += c == '\n' ? std::string("\\n") : c == '\t' ? std::string(" ") : std::string(1, c);
        std::string line = files_[p.file].shown + ":" + std::to_string(p.line) + ": " + text;
        if (told.insert(line).second) errors.push_back(std::move(line));
    }
}

void Build::unknownKeys(const SourceFile& file, const toml::table& table, std::initializer_list<std::string_view> known,
                        std::string_view where) {
    for (auto&& [key, value] : table) {
        if (std::find(known.begin(), known.end(), key.str()) != known.end()) continue;
        std::vector<std::string> names(known.begin(), known.end());
        problem(
            file, lineOf(key, value),
            "unknown key " + inQuotes(key.str()) + " in " + std::string(where) + " (known: " + join(names, ", ") + ")");
    }
}

}  // namespace scene_file

namespace {

using scene_file::inQuotes;
using scene_file::shownPath;
namespace fs = std::filesystem;

// Refuses names that would step out of the scenes folder: "../title" fails for its slash, and "."
// and ".." are named outright.
bool plainSceneName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name != "." && name != "..";
}

}  // namespace

// The loader keeps references, so the registry, the catalog and FILES must outlive it.
SceneLoader::SceneLoader(const Registry& registry, const AssetCatalog& assets, const SceneFiles* files)
    : registry_(registry), assets_(assets), files_(files ? *files : SceneFiles::disk()) {}

// Each call gets a Build of its own, with the translation and the text list that are set at that
// moment.
std::unique_ptr<Scene> SceneLoader::build(const fs::path& file, const std::string* text, const std::string& sceneName,
                                          std::vector<std::string>& errors) const {
    return scene_file::Build(registry_, assets_, files_, sceneName, translation_, texts_).run(file, text, errors);
}

std::unique_ptr<Scene> SceneLoader::load(const std::string& sceneName, std::vector<std::string>& errors) const {
    const fs::path folder = assets_.root() / "scenes";
    if (!plainSceneName(sceneName)) {
        errors.push_back(shownPath(folder) + ":1: " + inQuotes(sceneName) +
                         " is not a scene name (a file name without .toml)");
        return nullptr;
    }
    // The suffix is added here: "title" opens scenes/title.toml, while "title.toml" would look for
    // title.toml.toml.
    return build(folder / (sceneName + ".toml"), nullptr, sceneName, errors);
}

std::unique_ptr<Scene> SceneLoader::loadFile(const fs::path& file, std::vector<std::string>& errors) const {
    return build(file, nullptr, file.stem().string(), errors);
}

// The scene takes its name from the path's last part: scenes/title.toml gives "title".
std::unique_ptr<Scene> SceneLoader::loadText(const std::string& text, const fs::path& virtualPath,
                                             std::vector<std::string>& errors) const {
    return build(assets_.root() / virtualPath, &text, virtualPath.stem().string(), errors);
}

}  // namespace wr
