#include "hosts/desktop/app.h"

#include <filesystem>
#include <iostream>

#include "app/session.h"
#include "engine/engine.h"
#include "hosts/desktop/desktop_services.h"
#include "hosts/desktop/file_settings.h"
#include "hosts/desktop/file_watch.h"
#include "hosts/desktop/sqlite_store.h"
#include "hosts/sdl/sdl_host.h"
#include "scenefile/assets.h"
#include "scenefile/catalogue.h"
#include "scenefile/scene_loader.h"
#include "scenefile/scene_reload.h"

#ifndef WR_SOURCE_ASSETS
#define WR_SOURCE_ASSETS "assets"
#endif

namespace wr {

namespace {

namespace fs = std::filesystem;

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

// The desktop around a session: the window (or none, headless), the files in the data
// folder, the scripts from a file or standard input, and the watch on the assets.
class App : public SessionHost {
public:
    App(const Options& options, const Registry& registry) : options_(options), registry_(registry) {}

    int run() {
        assetsRoot_ = findAssets(options_);
        catalog_ = AssetCatalog::scan(assetsRoot_);
        if (options_.checkScenes) return checkScenes();
        if (options_.listTexts) return listTexts();

        std::string refused;
        dataFolder_ = options_.data.empty() ? userDataFolder(refused) : fs::path(options_.data);
        std::error_code ec;
        if (!dataFolder_.empty()) fs::create_directories(dataFolder_, ec);
        log_ = std::make_unique<FileLog>(dataFolder_);
        if (!refused.empty()) log_->error(refused);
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
        Session::Setup setup;
        setup.lent.log = log_.get();
        setup.lent.analytics = analytics_.get();
        setup.lent.system = system_.get();
        setup.lent.share = share_.get();
        setup.lent.audio = &host_->audio();
        setup.mute = options_.mute;
        setup.language = options_.language;
        if (!parseSimAdSettings(options_.ads, setup.ads, error)) {
            std::cerr << "witchroom: " << error << "\n";
            return 2;
        }
        session_ = std::make_unique<Session>(registry_, catalog_, *this, std::move(setup));
        if (!session_->boot(options_.scene, error)) {
            showSceneErrors(error);
            return 2;
        }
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

    // SessionHost
    std::unique_ptr<ProgressStore> openStore() override {
        // No data folder: the store works from memory.
        const fs::path save = !options_.save.empty() ? fs::path(options_.save)
                              : dataFolder_.empty()  ? fs::path()
                                                     : dataFolder_ / "progress.db";
        return SqliteStore::open(save, *log_);
    }
    // The settings are read again as at a start; --mute silences this run whatever they say.
    std::unique_ptr<Settings> openSettings() override { return std::make_unique<FileSettings>(dataFolder_, *log_); }
    ScreenInfo screen() const override {
        ScreenInfo screen;
        screen.width = host_->width();
        screen.height = host_->height();
        screen.safeArea = options_.safeArea.value_or(Rect{0, 0, float(screen.width), float(screen.height)});
        return screen;
    }
    // Scripts and headless runs speak the game's own language unless told otherwise.
    std::vector<std::string> deviceLocales() const override {
        const bool scripted = options_.headless || !options_.script.empty();
        return scripted ? std::vector<std::string>{} : preferredLocales();
    }
    double now() const override { return host_->seconds(); }
    void present(Engine& engine) override {
        // The pointer's look changes when it moves or when what lies under it does.
        if (pointerMoved_ || engine.needsRedraw()) host_->setHandCursor(engine.cursor() == Engine::Cursor::Hand);
        host_->present(engine);
    }
    void scriptFrame() override {
        if (options_.headless) {
            host_->keepPictures();  // what the last frame or screenshot drew
            session_->step(Session::kScriptFrame);
            return;
        }
        windowFrame();
    }
    bool screenshot(Engine& engine, const std::string& path, std::string& error) override {
        return host_->screenshot(engine, path, error);
    }
    void restartFailed(const std::string& errors) override { showSceneErrors(errors); }

private:
    int checkScenes() {
        const SceneLoader loader(registry_, catalog_);
        const auto problems = loader.checkAll();
        for (auto& p : problems) std::cerr << p << "\n";
        if (problems.empty()) std::cout << "scenes and sprites under " << assetsRoot_.string() << " are fine\n";
        // A text not translated yet shows in Japanese: a maker's to-do, not a broken scene.
        std::vector<std::string> notes;
        Translation english = loadTranslation(assetsRoot_, Language::English, notes);
        for (const std::string& line : loader.untranslated(english)) notes.push_back(line);
        for (const std::string& line : notes) std::cout << line << "\n";
        return problems.empty() ? 0 : 2;
    }

    int listTexts() {
        for (const PlayerTextAt& t : SceneLoader(registry_, catalog_).allTexts())
            std::cout << t.where << "\t" << t.object << "\t" << t.field << "\t" << poQuote(t.text) << "\n";
        return 0;
    }

    void showSceneErrors(const std::string& errors) {
        std::cerr << errors;
        if (!options_.headless) host_->showErrorDialog("Witch Room: scene error", errors);
    }

    int runScript() {
        ScriptRunner& runner = session_->scriptRunner();
        if (options_.script == "-") return runner.runInteractive(std::cin, std::cout);
        return runner.runFile(options_.script, std::cerr);
    }

    // One frame in a window: events, the frame, drawing, pacing.
    bool windowFrame() {
        Engine& engine = session_->engine();
        pointerMoved_ = false;
        for (const HostEvent& e : host_->poll()) {
            pointerMoved_ |= e.kind == HostEventKind::PointerMove || e.kind == HostEventKind::PointerDown;
            if (sendInput(*session_, e)) continue;
            switch (e.kind) {
                case HostEventKind::Quit: quit_ = true; break;
                case HostEventKind::Background: engine.goToBackground(); break;
                case HostEventKind::Foreground: engine.returnFromBackground(); break;
                case HostEventKind::Resized: engine.setScreen(screen()); break;
                default: break;
            }
        }
        session_->play();
        host_->waitForNextFrame(engine.targetFrameRate());
        return !quit_;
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
        const Reload reload = reloadScene(session_->engine(), session_->loader());
        host_->setTitle(watchTitle("Witch Room", reload));
    }

    int playInWindow() {
        while (windowFrame()) {
            const std::vector<std::string>& loadErrors = session_->engine().loadErrors();
            if (watcher_) {
                watchAssets();
                // A scene the game loads by itself with an error: the maker mends the file.
                if (!loadErrors.empty() && loadErrors != shownLoadErrors_) {
                    shownLoadErrors_ = loadErrors;
                    host_->setTitle(watchTitle("Witch Room", Reload{false, shownLoadErrors_}));
                }
                continue;
            }
            if (!loadErrors.empty()) {
                showSceneErrors(errorLines(loadErrors));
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
    std::unique_ptr<FileLog> log_;
    std::unique_ptr<JsonlAnalytics> analytics_;
    std::unique_ptr<SdlHost> host_;
    std::unique_ptr<DesktopSystem> system_;
    std::unique_ptr<DesktopShare> share_;
    std::unique_ptr<Session> session_;  // before everything it was lent goes
    bool pointerMoved_ = false;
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
