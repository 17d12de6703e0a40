// The game as an English player meets it: every text translated, scenes built in the
// language, and the menu's choice kept apart from the progress.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/languages.h"
#include "engine/engine.h"
#include "game/components.h"
#include "scenefile/assets.h"
#include "scenefile/catalogue.h"
#include "scenefile/scene_loader.h"
#include "sim/memory_services.h"

namespace wr {
namespace {

const std::filesystem::path kAssets = WR_SOURCE_DIR "/assets";

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

Registry gameRegistry() {
    Registry r;
    registerGameComponents(r);
    return r;
}

const std::string* textOf(const Scene& scene, const std::string& name) {
    const auto& found = scene.all(name);
    return found.empty() || !found[0]->text() ? nullptr : &found[0]->text()->value;
}

TEST(ShippedCatalogue, EveryTextOfTheTemplateHasItsEnglish) {
    std::vector<std::string> problems;
    const auto templ = readCatalogue(readFile(kAssets / "lang/witchroom.pot"), "witchroom.pot", problems);
    const auto english = readCatalogue(readFile(kAssets / "lang/en.po"), "en.po", problems);
    for (const auto& p : problems) ADD_FAILURE() << p;
    ASSERT_GT(templ.size(), 60u);
    std::map<std::string, const CatalogueEntry*> byText;
    for (const auto& e : english) byText[e.original] = &e;
    for (const auto& t : templ) {
        auto it = byText.find(t.original);
        ASSERT_NE(it, byText.end()) << "en.po has no entry for \"" << t.original << "\" (run scripts/lang-extract)";
        EXPECT_FALSE(it->second->translation.empty()) << "\"" << t.original << "\" is not translated";
        EXPECT_FALSE(it->second->fuzzy) << "\"" << t.original << "\" waits for review";
        // A count written into the text at run time needs its place in every language.
        if (t.original.find("{n}") != std::string::npos) {
            EXPECT_NE(it->second->translation.find("{n}"), std::string::npos) << t.original;
        }
    }
}

TEST(ShippedCatalogue, TheSceneCheckFindsNothingUntranslated) {
    const Registry registry = gameRegistry();
    const AssetCatalog assets = AssetCatalog::scan(kAssets);
    SceneLoader loader(registry, assets);
    std::vector<std::string> problems;
    const Translation english = loadTranslation(kAssets, Language::English, problems);
    EXPECT_TRUE(problems.empty());
    for (const std::string& line : loader.untranslated(english)) ADD_FAILURE() << line;
    // The check itself finds a text that lacks its English, with its file and line.
    const auto missing = loader.untranslated(Translation(Language::English, {}));
    ASSERT_FALSE(missing.empty());
    EXPECT_NE(missing[0].find(".toml:"), std::string::npos) << missing[0];
    EXPECT_NE(missing[0].find(": no English for \""), std::string::npos) << missing[0];
}

TEST(ShippedScenes, AreBuiltInTheLanguageTheLoaderIsGiven) {
    const Registry registry = gameRegistry();
    const AssetCatalog assets = AssetCatalog::scan(kAssets);
    SceneLoader loader(registry, assets);
    std::vector<std::string> problems;
    const Translation english = loadTranslation(kAssets, Language::English, problems);
    std::vector<std::string> errors;
    const auto japanese = loader.load("GameScene", errors);
    loader.setTranslation(&english);
    const auto inEnglish = loader.load("GameScene", errors);
    ASSERT_TRUE(japanese && inEnglish) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(*textOf(*japanese, "txtMenuTitle"), "メニュー");
    EXPECT_EQ(*textOf(*inEnglish, "txtMenuTitle"), english("メニュー"));
    EXPECT_NE(*textOf(*inEnglish, "txtMenuTitle"), "メニュー");
    // Names, sprites and numbers are no texts: the dials and hint buttons read the same.
    EXPECT_EQ(*textOf(*inEnglish, "objBtnHint02"), "2");
}

// A run of the game scene, as a host builds it, with the language the start settles on.
struct GameRun {
    explicit GameRun(std::optional<Language> override, const std::vector<std::string>& locales = {}) {
        services.languages = &languages;
        engine = std::make_unique<Engine>(registry, services);
        languages.start(override, &host.settings, locales, loader, *engine);
        engine->setSceneFactory(
            [this](const std::string& name, std::vector<std::string>& errors) { return loader.load(name, errors); });
        std::vector<std::string> errors;
        EXPECT_TRUE(engine->loadSceneNow("GameScene", errors)) << (errors.empty() ? "" : errors[0]);
    }
    std::string menuTitle() const { return *textOf(*engine->scene(), "txtMenuTitle"); }

    Registry registry = gameRegistry();
    AssetCatalog assets = AssetCatalog::scan(kAssets);
    SceneLoader loader{registry, assets};
    MemoryHost host;
    Services services = host.services();
    LanguageChoice languages{kAssets, host.log};
    std::unique_ptr<Engine> engine;
};

TEST(LanguageChoice, TheMenusChoiceRebuildsTheSceneAndIsKeptApartFromTheProgress) {
    GameRun run(std::nullopt);
    EXPECT_EQ(run.menuTitle(), "メニュー");
    run.host.store.writeInt("item_backet01", 1);
    run.languages.choose(Language::English);
    run.engine->frame(1.0 / 60);  // the scene is built again at the end of the frame
    EXPECT_EQ(run.menuTitle(), "Menu");
    EXPECT_EQ(run.host.settings.chosen, Language::English);
    EXPECT_EQ(run.host.store.readInt("item_backet01"), 1);
    // Choosing the language spoken again changes nothing but the settings.
    run.languages.choose(Language::English);
    run.engine->frame(1.0 / 60);
    EXPECT_EQ(run.menuTitle(), "Menu");
}

TEST(LanguageChoice, AStartTakesTheOverrideThenTheChoiceThenTheDevice) {
    {
        GameRun device(std::nullopt, {"en-GB"});
        EXPECT_EQ(device.menuTitle(), "Menu");
        EXPECT_FALSE(device.host.settings.chosen);  // the device's language is not a choice
    }
    {
        GameRun none(std::nullopt, {});
        EXPECT_EQ(none.menuTitle(), "メニュー");
    }
    GameRun run(std::nullopt, {"ja-JP"});
    run.host.settings.chosen = Language::English;
    run.languages.start(std::nullopt, &run.host.settings, {"ja-JP"}, run.loader, *run.engine);
    EXPECT_EQ(run.languages.current().language(), Language::English);
    run.languages.start(Language::Japanese, &run.host.settings, {"en-US"}, run.loader, *run.engine);
    EXPECT_EQ(run.languages.current().language(), Language::Japanese);
    EXPECT_EQ(run.host.settings.chosen, Language::English);  // an override is for one run only
}

}  // namespace
}  // namespace wr
