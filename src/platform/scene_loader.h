#pragma once
// Scene files (docs/scene-format.md): TOML under ASSETS/scenes, read into a Scene whose
// components are made and filled through the registry. Every problem is reported as
// "FILE:LINE: message", all of a file's problems at once, so that whoever writes the
// scene data fixes them in one round instead of one per start of the game.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/registry.h"
#include "platform/scene.h"

namespace wr {

class SceneLoader {
public:
    SceneLoader(const Registry& registry, const AssetCatalog& assets);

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

private:
    std::unique_ptr<Scene> build(const std::filesystem::path& file, const std::string* text,
                                 const std::string& sceneName, std::vector<std::string>& errors) const;

    const Registry& registry_;
    const AssetCatalog& assets_;
};

}  // namespace wr
