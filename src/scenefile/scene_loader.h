#pragma once
// Scene files (docs/scene-format.md): TOML under ASSETS/scenes, read into a Scene whose
// components are made and filled through the registry. Every problem is reported as
// "FILE:LINE: message", all of a file's problems at once, so that whoever writes the
// scene data fixes them in one round instead of one per start of the game.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/translation.h"
#include "scenefile/assets.h"

namespace wr {

// Bounds that no scene a maker writes comes near and that a broken or hostile file meets
// at once; each is refused at its line, with the bound named.
struct SceneFileLimits {
    static constexpr size_t kObjects = 20000;    // objects of one scene, its includes' among them
    static constexpr size_t kIncludeDepth = 16;  // files open one inside the other, the scene's own among them
    static constexpr size_t kFiles = 1000;       // files read for one scene, an include counted each time
    static constexpr size_t kBytes = 8u << 20;   // bytes read for one scene
    static constexpr size_t kTreeDepth = 64;     // levels of objects, those under the root being the first
    static constexpr double kReach = 100000;     // layout numbers (positions, sizes, offsets), either way
};

// Where the loader reads scene files: the disk, unless it is given a folder held in memory.
class SceneFiles {
public:
    virtual ~SceneFiles() = default;
    // The file PATH opens, its links followed, so that two paths to one file give one
    // answer; nothing when PATH opens no file.
    virtual std::optional<std::filesystem::path> realPath(const std::filesystem::path& path) const = 0;
    // At most LIMIT bytes of the file into CONTENTS; false when it cannot be read (a folder among others).
    virtual bool read(const std::filesystem::path& path, size_t limit, std::string& contents) const = 0;

    static const SceneFiles& disk();
};

// A text the player reads, as a scene file writes it (in Japanese), and where.
struct PlayerTextAt {
    std::string where;   // "FILE:LINE"
    std::string object;  // the object's path in the scene
    std::string field;   // "text" for a label's value, else the component's field
    std::string text;
};

class SceneLoader {
public:
    // FILES: where scene files are read (null: the disk).
    SceneLoader(const Registry& registry, const AssetCatalog& assets, const SceneFiles* files = nullptr);

    // Reads ASSETS/scenes/NAME.toml. On any problem returns null and appends every problem
    // of the file(s) as "FILE:LINE: message" (FILE relative to the current directory when
    // inside it). The scene's button bindings are resolved; it is not yet given to an engine.
    std::unique_ptr<Scene> load(const std::string& sceneName, std::vector<std::string>& errors) const;
    std::unique_ptr<Scene> loadFile(const std::filesystem::path& file, std::vector<std::string>& errors) const;
    // Parses TEXT as if it were the file VIRTUALPATH (relative to the asset folder);
    // its includes are read from disk.
    std::unique_ptr<Scene> loadText(const std::string& text, const std::filesystem::path& virtualPath,
                                    std::vector<std::string>& errors) const;

    // Every *.toml directly in ASSETS/scenes loaded and checked, together with the sprites
    // its components can show by name (ComponentType::spritesShown, sprite arguments of
    // bindings); every sprite checked (SDL_image's SVG rasteriser silently drops <text>,
    // <use>, clip paths, masks and filters), and the catalog's duplicate resource names.
    // Returns all problems.
    std::vector<std::string> checkAll() const;

    // The problems of one sprite file ("FILE:LINE: message"); none for a good one.
    static std::vector<std::string> checkSprite(const std::filesystem::path& file);

    // The language scenes are built in from here on: every label's text and every field
    // that holds a text for the player, translated (null, the default: as written).
    void setTranslation(const Translation* translation) { translation_ = translation; }
    const Translation* translation() const { return translation_; }
    // Each text the player reads in the scenes loaded from here on is added to INTO (null: none).
    void collectTexts(std::vector<PlayerTextAt>* into) { texts_ = into; }
    // Every player text of every scene, each once, in file and line order.
    std::vector<PlayerTextAt> allTexts() const;
    // "FILE:LINE: no English for "TEXT" (OBJECT FIELD)" for each text TRANSLATION lacks.
    std::vector<std::string> untranslated(const Translation& translation) const;

private:
    std::unique_ptr<Scene> build(const std::filesystem::path& file, const std::string* text,
                                 const std::string& sceneName, std::vector<std::string>& errors) const;

    const Registry& registry_;
    const AssetCatalog& assets_;
    const SceneFiles& files_;
    const Translation* translation_ = nullptr;
    std::vector<PlayerTextAt>* texts_ = nullptr;
};

}  // namespace wr
