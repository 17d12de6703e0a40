#pragma once
// The game's resources on disk: sprites and sounds by name, found under the asset
// folder (assets/sprites/**/NAME.svg|png, assets/sounds/**/NAME.wav|ogg).

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/services.h"

namespace wr {

class AssetCatalog : public SpriteCatalog {
public:
    // Scans ROOT; names that occur twice are reported in problems().
    static AssetCatalog scan(const std::filesystem::path& root);

    const std::filesystem::path& root() const { return root_; }
    bool hasSprite(const std::string& name) const override { return sprites_.count(name) > 0; }
    bool hasSound(const std::string& name) const { return sounds_.count(name) > 0; }
    std::optional<std::filesystem::path> spritePath(const std::string& name) const;
    std::optional<std::filesystem::path> soundPath(const std::string& name) const;
    const std::map<std::string, std::filesystem::path>& sprites() const { return sprites_; }
    const std::map<std::string, std::filesystem::path>& sounds() const { return sounds_; }
    const std::vector<std::string>& problems() const { return problems_; }

private:
    std::filesystem::path root_;
    std::map<std::string, std::filesystem::path> sprites_;
    std::map<std::string, std::filesystem::path> sounds_;
    std::vector<std::string> problems_;
};

}  // namespace wr
