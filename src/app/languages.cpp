/*
 * Settles which language a run speaks, gives the scene loader its translation and switches both
 * during play. start() stores the settings, loader and engine pointers that choose() uses later,
 * so those objects must still exist when the menu switches. Translations are read on first request
 * and kept per language.
 */
#include "app/languages.h"

#include "engine/engine.h"
#include "scenefile/catalogue.h"
#include "scenefile/scene_loader.h"

namespace wr {

void LanguageChoice::start(std::optional<Language> override, Settings* settings,
                           const std::vector<std::string>& locales, SceneLoader& loader, Engine& engine) {
    settings_ = settings;
    loader_ = &loader;
    engine_ = &engine;
    const std::optional<Language> chosen = settings ? settings->language() : std::nullopt;
    language_ = override ? *override : chosen ? *chosen : languageForLocales(locales);
    loader.setTranslation(&current());
    log_.info(std::string("language: ") + languageCode(language_) +
              (override ? " (for this run)" : chosen ? " (the player's choice)" : " (the device's)"));
}

void LanguageChoice::choose(Language language) {
    // Stored before the comparison below, so picking the language already spoken, as after --lang
    // en, still records it.
    const bool kept = settings_ && settings_->setLanguage(language);
    if (language == language_) return;
    language_ = language;
    if (loader_) loader_->setTranslation(&current());
    log_.info(std::string("language: ") + languageCode(language) +
              (kept ? ", kept in the settings" : ", for this run only: the settings could not keep it"));
    // The scene on screen is built again in the new language; its restore replays the save.
    if (engine_ && engine_->scene()) engine_->loadScene(engine_->sceneName());
}

const Translation& LanguageChoice::translation(Language language) const {
    auto it = translations_.find(language);
    if (it != translations_.end()) return it->second;
    std::vector<std::string> problems;
    Translation loaded = loadTranslation(assetRoot_, language, problems);
    for (const std::string& p : problems) log_.error("language: " + p);
    // Kept even if problems were logged, so a broken catalogue is read and reported once. Map
    // entries do not move when others are added, so the pointer given to the loader stays valid.
    return translations_.emplace(language, std::move(loaded)).first->second;
}

}  // namespace wr
