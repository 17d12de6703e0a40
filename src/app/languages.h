#pragma once
// The language of one run of the game: which one it starts in, the translations read
// from the catalogues, and the switch in the menu, which both hosts share.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/services.h"
#include "engine/translation.h"

namespace wr {

class Engine;
class SceneLoader;

class LanguageChoice : public Languages {
public:
    // Catalogues are read from ASSET_ROOT/lang when first needed; LOG hears of a broken one.
    LanguageChoice(std::filesystem::path assetRoot, Log& log) : assetRoot_(std::move(assetRoot)), log_(log) {}

    // The language a start speaks: OVERRIDE (the command line's, for this run only), else
    // the one the player chose in the menu (SETTINGS), else the device's LOCALES, first
    // first (none: Japanese, the game's own). Scenes that LOADER builds speak it, and a
    // choice in the menu rebuilds ENGINE's scene.
    void start(std::optional<Language> override, Settings* settings, const std::vector<std::string>& locales,
               SceneLoader& loader, Engine& engine);

    const Translation& current() const override { return translation(language_); }
    void choose(Language language) override;

private:
    const Translation& translation(Language language) const;

    std::filesystem::path assetRoot_;
    Log& log_;
    Language language_ = Language::Japanese;
    mutable std::map<Language, Translation> translations_;
    Settings* settings_ = nullptr;
    SceneLoader* loader_ = nullptr;
    Engine* engine_ = nullptr;
};

}  // namespace wr
