/*
 * Runs the explorer over one scene and turns its report into console text and, where asked, replay
 * scripts, JSON and a chart. The engine works on a memory host's services, with the log,
 * analytics, audio, sprites, ads and languages swapped for local objects. Language and screen are
 * set before the scene is loaded, because the scene is built from them. The outputs are written in
 * a fixed order, and the first one that fails ends the run with status 2.
 */
#include "app/explore_run.h"

#include <fstream>
#include <iostream>

#include "app/languages.h"
#include "engine/ads.h"
#include "engine/engine.h"
#include "qa/explore/explore_chart.h"
#include "qa/explore/explore_log.h"
#include "scenefile/assets.h"
#include "scenefile/scene_loader.h"
#include "sim/memory_services.h"

namespace wr {

namespace {

// An ad network that never fills: the ad components stay as they start, the same in
// every state.
class NoFill : public Ads {
    // A load calls nothing back and isLoaded() stays false, so no ad event can change the game's
    // state between two visits.
    struct Rewarded : RewardedAd {
        void load(const AdRequest&) override {}
        bool isLoaded() const override { return false; }
        void show() override {}
    };
    struct Interstitial : InterstitialAd {
        void load(const AdRequest&) override {}
        bool isLoaded() const override { return false; }
        void show() override {}
    };
    struct Banner : BannerView {
        void load(const AdRequest&) override {}
        void show() override {}
        void hide() override {}
    };

public:
    void initialize(const std::string&) override {}
    std::unique_ptr<RewardedAd> createRewarded(const std::string&) override { return std::make_unique<Rewarded>(); }
    std::unique_ptr<InterstitialAd> createInterstitial(const std::string&) override {
        return std::make_unique<Interstitial>();
    }
    std::unique_ptr<BannerView> createBanner(const std::string&, int, int, BannerEdge) override {
        return std::make_unique<Banner>();
    }
};

// Sounds and analytics events go nowhere: a long run would only pile them up.
class Silence : public Audio {
public:
    void playOneShot(const std::string&) override {}
    // Claims every name, so code that asks first does not take a sound for missing.
    bool hasSound(const std::string&) const override { return true; }
};
class NoAnalytics : public Analytics {
public:
    void gameStart() override {}
    void gameOver() override {}
    void custom(const std::string&, const std::map<std::string, std::string>&) override {}
};

}  // namespace

int runExplore(const Options& options, const Registry& registry, const ExploreRules& rules,
               const std::filesystem::path& assets) {
    AssetCatalog catalog = AssetCatalog::scan(assets);
    SceneLoader loader(registry, catalog);
    // The memory services, but for a log that counts, no analytics, silence and no ads.
    MemoryHost host;
    host.system.folder = assets.string();
    ExploreLog log;
    NoAnalytics analytics;
    Silence audio;
    NoFill ads;
    // A copy of the host's set, whose pointers are redirected before the engine is built from it.
    // The objects pointed to are declared ahead of the engine and so are destroyed after it.
    Services services = host.services();
    services.log = &log;
    services.analytics = &analytics;
    services.audio = &audio;
    services.sprites = &catalog;
    services.ads = &ads;
    // --lang explores the game as its players in that language meet it.
    MemorySettings& playerSettings = host.settings;
    LanguageChoice languages(assets, log);
    services.languages = &languages;

    Engine engine(registry, services);
    // An override is passed even without --lang, so the stored choice and the empty locale list
    // never decide. This comes before the load because it gives the loader its translation.
    languages.start(options.language.value_or(Language::Japanese), &playerSettings, {}, loader, engine);
    ScreenInfo screen;
    if (options.screen) {
        screen.width = options.screen->first;
        screen.height = options.screen->second;
    }
    screen.safeArea = options.safeArea.value_or(Rect{0, 0, float(screen.width), float(screen.height)});
    engine.setScreen(screen);
    std::vector<std::string> errors;
    // --scene explores another scene of the asset folder; its scripts load it from the title.
    ExploreRules local = rules;
    // TitleScene is the option's default, so it cannot be told from no --scene at all and leaves
    // the rules' own scene in place. Any other name, say Foo, replaces it and makes "load Foo" the
    // way there from the title.
    if (options.scene != "TitleScene" && options.scene != rules.scene) {
        local.scene = options.scene;
        local.fromTitle = {"load " + options.scene};
    }
    auto scene = loader.load(local.scene, errors);
    if (!scene) {
        for (auto& e : errors) std::cerr << e << "\n";
        return 2;
    }
    engine.setScene(std::move(scene));

    ExploreSettings settings;
    settings.progress = &std::cerr;
    if (options.exploreSeconds) settings.maxSeconds = double(*options.exploreSeconds);
    // The shift turns MiB into bytes: 2048 becomes 2147483648. Without the option the bound in
    // ExploreSettings stands.
    if (options.exploreMiB) settings.maxBytes = size_t(*options.exploreMiB) << 20;
    const ExploreReport report = explore(engine, local, settings);
    report.print(std::cout);

    // Scripts replay from the title with a fresh save; they carry the options that make
    // the game they were found in.
    std::string scriptOptions;
    if (!options.assets.empty()) scriptOptions += "--assets " + options.assets;
    if (options.screen)
        scriptOptions += std::string(scriptOptions.empty() ? "" : " ") + "--screen " +
                         std::to_string(options.screen->first) + "x" + std::to_string(options.screen->second);
    std::string why;
    // A failure here returns before the JSON report and the chart are tried; the printed report is
    // already out.
    if (!options.exploreOut.empty()) {
        if (!writeExploreScripts(report, options.exploreOut, scriptOptions, why)) {
            std::cerr << "witchroom: " << why << "\n";
            return 2;
        }
        std::cout << "scripts written to " << options.exploreOut << "\n";
    }
    if (!options.exploreReport.empty()) {
        std::ofstream out(options.exploreReport, std::ios::binary);
        // A file that could not be opened leaves the stream failed, so this test catches that as
        // well.
        if (!(out << report.json() << "\n")) {
            std::cerr << "witchroom: cannot write " << options.exploreReport << "\n";
            return 2;
        }
    }
    if (!options.chart.empty()) {
        ChartNames names;
        names.step = local.stepName;
        // The lambda borrows the local engine and rules, so it must not be kept beyond this
        // function. Rules without hint titles leave names.hint unset.
        if (local.hintTitle) names.hint = [&](int hint) { return local.hintTitle(engine, hint); };
        if (!drawChart(chartDot(report, names), options.chart, why)) {
            std::cerr << "witchroom: " << why << "\n";
            return 2;
        }
        std::cout << "chart drawn to " << options.chart << "\n";
    }
    return report.clean() ? 0 : 1;
}

}  // namespace wr
