#include "hosts/desktop/app.h"

#include <algorithm>

#include <filesystem>
#include <iostream>

#include "app/languages.h"
#include "engine/engine.h"
#include "hosts/desktop/desktop_services.h"
#include "hosts/desktop/file_settings.h"
#include "hosts/desktop/file_watch.h"
#include "hosts/desktop/sqlite_store.h"
#include "hosts/sdl/sdl_host.h"
#include "qa/ad_commands.h"
#include "qa/script.h"
#include "scenefile/assets.h"
#include "scenefile/catalogue.h"
#include "scenefile/scene_loader.h"
#include "scenefile/scene_reload.h"
#include "sim/ad_overlay.h"
#include "sim/sim_ads.h"

#ifndef WR_SOURCE_ASSETS
#define WR_SOURCE_ASSETS "assets"
#endif

namespace wr {

namespace {

namespace fs = std::filesystem;

constexpr double kHeadlessFrame = 1.0 / 60.0;
constexpr double kLongestFrame = 0.1;  // a stalled window does not make the clock jump
// An editor's save comes as a burst of notifications; the reload waits for it to end.
constexpr double kWatchQuiet = 0.15;

fs::path executableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

// The asset folder: --assets, else next to the executable, else the source tree's.
fs::path findAssets(const Options& options) {
    if (!options.assets.empty()) return options.assets;
    for (const fs::path& candidate : {executableFolder() / "assets", executableFolder() / "../share/witchroom/assets"})
        if (fs::is_directory(candidate / "scenes")) return candidate;
    return WR_SOURCE_ASSETS;
}

// Everything that lives for one app run; a restart (as after a kill) builds it anew.
class App : public ScriptHost {
public:
    App(const Options& options, const Registry& registry) : options_(options), registry_(registry) {}
    ~App() override { shutDown(); }

    int run() {
        assetsRoot_ = findAssets(options_);
        catalog_ = AssetCatalog::scan(assetsRoot_);
        loader_ = std::make_unique<SceneLoader>(registry_, catalog_);
        if (options_.checkScenes) return checkScenes();
        if (options_.listTexts) return listTexts();

        std::string refused;
        dataFolder_ = options_.data.empty() ? userDataFolder(refused) : fs::path(options_.data);
        std::error_code ec;
        if (!dataFolder_.empty()) fs::create_directories(dataFolder_, ec);
        log_ = std::make_unique<FileLog>(dataFolder_);
        if (!refused.empty()) log_->error(refused);
        languages_ = std::make_unique<LanguageChoice>(assetsRoot_, *log_);
        analytics_ = std::make_unique<JsonlAnalytics>(dataFolder_, *log_);

        HostOptions hostOptions;
        hostOptions.headless = options_.headless;
        if (options_.screen) {
            hostOptions.width = options_.screen->first;
            hostOptions.height = options_.screen->second;
        }
        hostOptions.fontPath = options_.font;
        if (options_.rasterCache && !dataFolder_.empty()) hostOptions.rasterCache = (dataFolder_ / "raster-cache").string();
        std::string error;
        host_ = SdlHost::create(hostOptions, catalog_, *log_, error);
        if (!host_) {
            std::cerr << "witchroom: cannot open a window (" << error << "); run with --headless to play without a display\n";
            return 2;
        }
        system_ = std::make_unique<DesktopSystem>(assetsRoot_.string(), options_.headless ? DesktopSystem::Opener{}
                                                                                          : [this](const std::string& url) {
                                                                                                host_->openUrl(url);
                                                                                            });
        system_->setNetworkOverride(options_.network);
        share_ = std::make_unique<DesktopShare>(*log_, options_.headless ? DesktopShare::Clipboard{}
                                                                         : [this](const std::string& text) {
                                                                               host_->setClipboardText(text);
                                                                           });
        if (!parseSimAdSettings(options_.ads, adSettings_, error)) {
            std::cerr << "witchroom: " << error << "\n";
            return 2;
        }
        if (!boot(options_.scene, error)) return 2;
        if (options_.watch) {
            watcher_ = FileWatcher::open(assetsRoot_, error);
            if (!watcher_) {
                std::cerr << "witchroom: cannot watch the assets: " << error << "\n";
                return 2;
            }
            log_->info("watch: " + assetsRoot_.string());
        }

        if (!options_.script.empty()) return runScript();
        return playInWindow();
    }

    // ScriptHost
    Engine& engine() override { return *engine_; }
    void frame() override {
        if (options_.headless) {
            host_->keepPictures();  // what the last frame or screenshot drew
            step(kHeadlessFrame);
            return;
        }
        windowFrame();
    }
    double clock() override { return hostTime_; }
    void tap(float x, float y) override {
        if (!overlay_->tap(x, y)) engine_->pointerDown(x, y);
    }
    void restart() override {
        std::string error;
        shutDown();
        if (!boot("TitleScene", error)) std::cerr << error << "\n";
    }
    bool screenshot(const std::string& path, std::string& error) override {
        return host_->screenshot(*engine_, path, error);
    }

private:
    int checkScenes() {
        const auto problems = loader_->checkAll();
        for (auto& p : problems) std::cerr << p << "\n";
        if (problems.empty()) std::cout << "scenes and sprites under " << assetsRoot_.string() << " are fine\n";
        // A text not translated yet shows in Japanese: a maker's to-do, not a broken scene.
        std::vector<std::string> notes;
        Translation english = loadTranslation(assetsRoot_, Language::English, notes);
        for (const std::string& line : loader_->untranslated(english)) notes.push_back(line);
        for (const std::string& line : notes) std::cout << line << "\n";
        return problems.empty() ? 0 : 2;
    }

    int listTexts() {
        for (const PlayerTextAt& t : loader_->allTexts())
            std::cout << t.where << "\t" << t.object << "\t" << t.field << "\t" << poQuote(t.text) << "\n";
        return 0;
    }

    // What a kill ends: the engine (and its components' ads) before the network.
    void shutDown() {
        overlay_.reset();
        engine_.reset();
        ads_.reset();
        store_.reset();
        settings_.reset();
    }

    // Opens the save, builds the engine and loads the first scene, as at app start.
    bool boot(const std::string& scene, std::string& error) {
        registry_.appStarted();
        // The network is another app: its clock runs on while the game sleeps in the background.
        ads_ = std::make_unique<SimAdNetwork>(mainThread_, adSettings_, [this] { return hostTime_; });
        ads_->reachable = [this] { return system_->networkReachable(); };
        // No data folder: the store works from memory.
        const fs::path save = !options_.save.empty() ? fs::path(options_.save)
                              : dataFolder_.empty()  ? fs::path()
                                                     : dataFolder_ / "progress.db";
        store_ = SqliteStore::open(save, *log_);
        // The settings are read again as at a start; --mute silences this run whatever they say.
        settings_ = std::make_unique<FileSettings>(dataFolder_, *log_);
        host_->audio().setMuted(options_.mute || !settings_->soundOn());
        Services services;
        services.log = log_.get();
        services.store = store_.get();
        services.analytics = analytics_.get();
        services.system = system_.get();
        services.share = share_.get();
        services.audio = &host_->audio();
        services.sprites = &catalog_;
        services.mainThread = &mainThread_;
        services.ads = ads_.get();
        services.settings = settings_.get();
        services.languages = languages_.get();
        engine_ = std::make_unique<Engine>(registry_, services);
        // Scripts and headless runs speak the game's own language unless told otherwise.
        const bool scripted = options_.headless || !options_.script.empty();
        languages_->start(options_.language, settings_.get(), scripted ? std::vector<std::string>{} : preferredLocales(),
                          *loader_, *engine_);
        overlay_ = std::make_unique<AdOverlay>(*engine_, *ads_);
        ScreenInfo screen;
        screen.width = host_->width();
        screen.height = host_->height();
        screen.safeArea = options_.safeArea.value_or(Rect{0, 0, float(screen.width), float(screen.height)});
        engine_->setScreen(screen);
        engine_->setSceneFactory([this](const std::string& name, std::vector<std::string>& errors) {
            return loader_->load(name, errors);
        });
        std::vector<std::string> errors;
        if (!engine_->loadSceneNow(scene, errors)) {
            std::string all;
            for (auto& e : errors) all += e + "\n";
            if (all.empty()) all = "cannot load scene " + scene + "\n";
            std::cerr << all;
            if (!options_.headless) host_->showErrorDialog("Witch Room: scene error", all);
            error = all;
            return false;
        }
        lastTime_ = host_->seconds();
        return true;
    }

    int runScript() {
        ScriptRunner runner(*this);
        addAdScriptCommands(runner, *this, *ads_);
        if (options_.script == "-") return runner.runInteractive(std::cin, std::cout);
        return runner.runFile(options_.script, std::cerr);
    }

    // One frame in a window: events, the clock, the frame, drawing, pacing.
    bool windowFrame() {
        bool pointerMoved = false;
        for (const HostEvent& e : host_->poll()) {
            pointerMoved |= e.kind == HostEventKind::PointerMove || e.kind == HostEventKind::PointerDown;
            switch (e.kind) {
                case HostEventKind::Quit: quit_ = true; break;
                case HostEventKind::PointerDown:
                    if (!overlay_->tap(e.x, e.y)) engine_->pointerDown(e.x, e.y, e.pointer);
                    break;
                case HostEventKind::PointerUp: engine_->pointerUp(e.x, e.y, e.pointer); break;
                case HostEventKind::PointerMove: engine_->pointerMoved(e.x, e.y, e.pointer); break;
                case HostEventKind::Key: engine_->queueKey(e.key); break;
                case HostEventKind::Background: engine_->goToBackground(); break;
                case HostEventKind::Foreground: engine_->returnFromBackground(); break;
                case HostEventKind::Resized: {
                    ScreenInfo screen = engine_->screen();
                    screen.width = e.width;
                    screen.height = e.height;
                    screen.safeArea = options_.safeArea.value_or(Rect{0, 0, float(e.width), float(e.height)});
                    engine_->setScreen(screen);
                    break;
                }
            }
        }
        const double now = host_->seconds();
        const double dt = std::min(std::max(now - lastTime_, 0.0), kLongestFrame);
        lastTime_ = now;
        step(dt);
        // The pointer's look changes when it moves or when what lies under it does.
        if (pointerMoved || engine_->needsRedraw()) host_->setHandCursor(engine_->cursor() == Engine::Cursor::Hand);
        host_->present(*engine_);
        host_->waitForNextFrame(engine_->targetFrameRate());
        return !quit_;
    }

    // The order of every frame: the host's clock, the network's events up to it, the game
    // (asleep in the background), the network's objects on screen.
    void step(double dt) {
        hostTime_ += dt;
        ads_->tick();
        engine_->frame(dt);
        overlay_->sync();
    }

    // A changed file under the assets: once the burst is over, the catalog is read again,
    // the pictures and sounds forgotten and the running scene rebuilt. An error leaves the
    // scene running and shows in the title until the file is mended.
    void watchAssets() {
        if (!watcher_->changes().empty()) changedAt_ = host_->seconds();
        if (changedAt_ < 0 || host_->seconds() - changedAt_ < kWatchQuiet) return;
        changedAt_ = -1;
        catalog_ = AssetCatalog::scan(assetsRoot_);
        host_->reloadAssets();
        const Reload reload = reloadScene(*engine_, *loader_);
        host_->setTitle(watchTitle("Witch Room", reload));
    }

    int playInWindow() {
        while (windowFrame()) {
            if (watcher_) {
                watchAssets();
                // A scene the game loads by itself with an error: the maker mends the file.
                if (!engine_->loadErrors().empty() && engine_->loadErrors() != shownLoadErrors_) {
                    shownLoadErrors_ = engine_->loadErrors();
                    host_->setTitle(watchTitle("Witch Room", Reload{false, shownLoadErrors_}));
                }
                continue;
            }
            if (!engine_->loadErrors().empty()) {
                std::string all;
                for (auto& e : engine_->loadErrors()) all += e + "\n";
                std::cerr << all;
                host_->showErrorDialog("Witch Room: scene error", all);
                return 2;
            }
        }
        return 0;
    }

    const Options& options_;
    const Registry& registry_;
    fs::path assetsRoot_;
    fs::path dataFolder_;
    AssetCatalog catalog_;
    std::unique_ptr<SceneLoader> loader_;
    std::unique_ptr<FileLog> log_;
    std::unique_ptr<JsonlAnalytics> analytics_;
    std::unique_ptr<DesktopSystem> system_;
    std::unique_ptr<DesktopShare> share_;
    std::unique_ptr<SdlHost> host_;
    std::unique_ptr<SqliteStore> store_;
    std::unique_ptr<FileSettings> settings_;
    std::unique_ptr<LanguageChoice> languages_;
    MainThreadQueue mainThread_;
    SimAdSettings adSettings_;
    std::unique_ptr<SimAdNetwork> ads_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<AdOverlay> overlay_;
    double lastTime_ = 0;
    double hostTime_ = 0;
    bool quit_ = false;
    std::unique_ptr<FileWatcher> watcher_;
    double changedAt_ = -1;
    std::vector<std::string> shownLoadErrors_;
};

}  // namespace

std::filesystem::path assetFolder(const Options& options) { return findAssets(options); }

int runApp(const Options& options, const Registry& registry) {
    App app(options, registry);
    return app.run();
}

}  // namespace wr
