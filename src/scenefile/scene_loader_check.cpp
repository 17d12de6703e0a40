// --check-scenes: every scene file, every sprite and the resource names, checked before
// the game ships rather than when a player opens the close-up that uses them.

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string_view>

#include "base/file_bytes.h"
#include "scenefile/scene_loader.h"

namespace wr {

namespace fs = std::filesystem;

namespace {

// Checks scene and sprite files without playing them, and lists the texts that still lack a
// translation. checkAll begins with the asset catalog's own problems, loads the .toml files lying
// directly in the scenes folder, passes those that load to checkSpritesShown, and runs checkSprite
// over the catalog's sprites, all into one list. allTexts loads the same scenes through a second
// loader that gathers player texts, and untranslated filters its result.
std::string shown(const fs::path& file) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(file, ec).lexically_normal();
    const fs::path relative = absolute.lexically_relative(fs::current_path(ec));
    // The comparison works on the path's text. From /game, /game/data/a.toml becomes data/a.toml,
    // while /other/a.toml becomes ../other/a.toml and is shown absolute. The test for empty must
    // come before the first part is read.
    if (!ec && !relative.empty() && *relative.begin() != "..") return relative.generic_string();
    return absolute.generic_string();
}

// The cast matters: isalnum is undefined for negative values, which bytes of UTF-8 text can be
// where char is signed.
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':'; }

// What SDL_image's SVG rasteriser leaves out without a word: the sprite would show with
// pieces missing (or nothing at all) and only a player would notice.
struct Dropped {
    std::string_view element;    // "<text" matches <text ...>, <text>
    std::string_view attribute;  // clip-path="..." or style="clip-path: ..."
    std::string_view what;
};
constexpr Dropped kDropped[] = {
    {"<text", "", "<text> (write the letters as paths)"},
    {"<use", "", "<use> (copy the shape in)"},
    {"<clipPath", "clip-path", "clip paths"},
    {"<mask", "mask", "masks"},
    {"<filter", "filter", "filters"},
};

bool hasElement(std::string_view line, std::string_view element) {
    for (size_t at = line.find(element); at != std::string_view::npos; at = line.find(element, at + 1)) {
        const size_t end = at + element.size();
        // The name must end here, so <textPath> does not count as <text>, and the search goes on
        // behind it. A tag cut off by the end of the line does count.
        if (end >= line.size() || !isNameChar(line[end])) return true;
    }
    return false;
}

// An attribute (name="...") or a style property (name: ...), as a whole word.
bool hasAttribute(std::string_view line, std::string_view name) {
    // Entries found by element alone have an empty attribute. An empty name would match at every
    // position and could take a bare = or : for a hit.
    if (name.empty()) return false;
    for (size_t at = line.find(name); at != std::string_view::npos; at = line.find(name, at + 1)) {
        if (at > 0 && (isNameChar(line[at - 1]) || line[at - 1] == '<')) continue;
        size_t end = at + name.size();
        while (end < line.size() && (line[end] == ' ' || line[end] == '\t')) ++end;
        if (end < line.size() && (line[end] == '=' || line[end] == ':')) return true;
    }
    return false;
}

// The sprites that a loaded scene's components can show by name without the scene file
// naming them: those their types declare, and the sprite arguments of its bindings (the
// item a pickup button hands out). Loading checks every sprite the file names itself;
// these would only come to light as a blank slot in the bar.
void checkSpritesShown(const Scene& scene, const fs::path& file, const Registry& registry,
                       const AssetCatalog& assets, std::vector<std::string>& problems) {
    const std::string where = shown(file) + ": ";
    const std::string folder = shown(assets.root() / "sprites");
    std::set<std::string> checkedTypes;
    for (const Object* o : scene.objects()) {
        for (const auto& c : o->components()) {
            const ComponentType* type = registry.find(c->typeName());
            // The declared sprites belong to the type, so one look per scene is enough; a problem
            // names the first object found with that type.
            if (!type || !checkedTypes.insert(type->name).second) continue;
            for (const std::string& sprite : type->spritesShown)
                if (!assets.hasSprite(sprite))
                    problems.push_back(where + type->name + " (on \"" + o->path() + "\") can show the sprite \"" +
                                       sprite + "\", which is not under " + folder);
        }
        if (!o->button()) continue;
        for (const Binding& b : o->button()->bindings) {
            const ComponentType* type = registry.find(b.type);
            const OperationInfo* op = type ? type->operation(b.operation) : nullptr;
            // A binding whose type or operation is not in the registry is passed over here, as is
            // an argument not declared to be a sprite.
            if (op && op->argumentIsSprite && !assets.hasSprite(b.argument))
                problems.push_back(where + "\"" + o->path() + "\" binds " + b.type + "." + b.operation + " to \"" +
                                   b.argument + "\", which is no sprite under " + folder);
        }
    }
}

}  // namespace

// An unreadable file gives that one problem and nothing else. A .png is judged by its signature
// alone; whatever has another extension is read as SVG text.
std::vector<std::string> SceneLoader::checkSprite(const fs::path& file) {
    std::vector<std::string> problems;
    const std::string where = shown(file);
    const std::optional<std::string> read = readWholeFile(file);
    if (!read) return {where + ":1: cannot read the sprite"};
    const std::string& contents = *read;

    if (file.extension() == ".png") {
        static constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};
        // substr stops at the end of the data, so a file shorter than the signature just compares
        // unequal.
        if (std::string_view(contents).substr(0, kSignature.size()) != kSignature)
            problems.push_back(where + ":1: not a PNG file");
        return problems;
    }
    if (contents.find("<svg") == std::string::npos) problems.push_back(where + ":1: not an SVG document (no <svg>)");
    std::istringstream lines(contents);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        for (const Dropped& d : kDropped) {
            if (hasElement(line, d.element) || hasAttribute(line, d.attribute))
                problems.push_back(where + ":" + std::to_string(number) + ": uses " + std::string(d.what) +
                                   ", which SDL_image's SVG rasteriser drops");
        }
    }
    return problems;
}

std::vector<std::string> SceneLoader::checkAll() const {
    std::vector<std::string> problems = assets_.problems();
    const fs::path folder = assets_.root() / "scenes";
    std::error_code ec;
    std::vector<fs::path> scenes;
    // With the error_code forms a missing folder ends the loop instead of throwing, and then shows
    // up as the problem of no scene files.
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".toml") scenes.push_back(it->path());
    if (scenes.empty()) problems.push_back(shown(folder) + ":1: no scene files (*.toml) here");
    // Directory order is unspecified; sorting keeps the report the same from run to run.
    std::sort(scenes.begin(), scenes.end());
    for (const auto& file : scenes)
        if (auto scene = loadFile(file, problems)) checkSpritesShown(*scene, file, registry_, assets_, problems);
    // Goes by the catalog, so sprites that no scene names are checked too.
    for (const auto& [name, file] : assets_.sprites()) {
        auto found = checkSprite(file);
        problems.insert(problems.end(), found.begin(), found.end());
    }
    return problems;
}

std::vector<PlayerTextAt> SceneLoader::allTexts() const {
    const fs::path folder = assets_.root() / "scenes";
    std::error_code ec;
    std::vector<fs::path> scenes;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".toml") scenes.push_back(it->path());
    std::sort(scenes.begin(), scenes.end());
    // A loader of its own, because collecting is switched on in the loader itself and this method
    // is const. collectTexts must come before the loads, and texts must outlive them.
    SceneLoader reader(registry_, assets_, &files_);
    std::vector<PlayerTextAt> texts;
    reader.collectTexts(&texts);
    // Load problems are dropped here; checkAll is the one to tell them.
    std::vector<std::string> ignored;
    for (const auto& file : scenes) reader.loadFile(file, ignored);
    // An include read by two scenes gives its texts twice.
    std::vector<PlayerTextAt> once;
    std::set<std::pair<std::string, std::string>> seen;
    // Place and text together form the key: the same words at two places stay two entries. The
    // first copy is kept, so the order of the scenes holds.
    for (auto& t : texts)
        if (seen.emplace(t.where, t.text).second) once.push_back(std::move(t));
    return once;
}

std::vector<std::string> SceneLoader::untranslated(const Translation& translation) const {
    std::vector<std::string> lines;
    // Returns before a scene is read.
    if (translation.language() == Language::Japanese) return lines;
    const std::string language = translation.language() == Language::English ? "English" : languageCode(translation.language());
    for (const PlayerTextAt& t : allTexts()) {
        if (!needsTranslation(t.text) || translation.has(t.text)) continue;
        std::string shown;
        // A line break is spelled out as \n, so a text of several lines still takes one line of
        // the report.
        for (char c : t.text) shown += c == '\n' ? std::string("\\n") : std::string(1, c);
        lines.push_back(t.where + ": no " + language + " for \"" + shown + "\" (" + t.object + " " + t.field + ")");
    }
    return lines;
}

}  // namespace wr
