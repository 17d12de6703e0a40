// The browser host: the game in a page, compiled to WebAssembly.
//
// It shares the desktop host's SDL painter, text and sound (SDL draws into the page's
// canvas) and brings what a page has instead of a desktop: the frame from the
// browser's animation frames, the progress in localStorage, links in a new tab, the
// browser's share sheet or clipboard, a tab in the background as the app in the
// background, and window.witchroom.run(line) for the same scripts as `--script -`.
// The page (web/index.html) passes the address's ?save=, ?ads= and ?scene= as options.

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <utility>

#include "game/components.h"
#include "sim/ad_overlay.h"
#include "scenefile/assets.h"
#include "hosts/sdl/sdl_host.h"
#include "engine/engine.h"
#include "base/json.h"
#include "app/options.h"
#include "scenefile/scene_loader.h"
#include "qa/ad_commands.h"
#include "qa/script.h"
#include "sim/sim_ads.h"
#include "base/utc_text.h"
#include "hosts/web/web_raster_storage.h"
#include "hosts/web/web_store.h"

// The page's side of each service. Every call is wrapped so that a refusal of the
// browser (storage switched off, a blocked pop-up) comes back as an answer, never as
// an exception through the game.

// clang-format off
EM_JS(char*, wr_js_storage_get, (const char* key, int* status), {
    try {
        const value = localStorage.getItem(UTF8ToString(key));
        HEAP32[status >> 2] = value === null ? 1 : 0;
        return value === null ? 0 : stringToNewUTF8(value);
    } catch (e) {
        HEAP32[status >> 2] = 2;
        return stringToNewUTF8(String(e && e.name || e));
    }
});
EM_JS(char*, wr_js_storage_set, (const char* key, const char* value), {
    try {
        localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 0;
    } catch (e) {
        return stringToNewUTF8(String(e && e.name || e));
    }
});
EM_JS(void, wr_js_storage_remove, (const char* key), {
    try { localStorage.removeItem(UTF8ToString(key)); } catch (e) {}
});
EM_JS(void, wr_js_log, (int isError, const char* line), {
    if (Module.wrLog) Module.wrLog(!!isError, UTF8ToString(line));
});
EM_JS(void, wr_js_open, (const char* address), {
    if (Module.wrOpen) Module.wrOpen(UTF8ToString(address));
});
EM_JS(int, wr_js_online, (), {
    return navigator.onLine ? 1 : 0;
});
EM_JS(void, wr_js_share, (const char* text, const char* picture, const char* type), {
    if (Module.wrShare) Module.wrShare(UTF8ToString(text), UTF8ToString(picture), UTF8ToString(type));
});
EM_JS(void, wr_js_ready, (), {
    if (Module.wrReady) Module.wrReady();
});
EM_JS(void, wr_js_failed, (const char* text), {
    if (Module.wrFailed) Module.wrFailed(UTF8ToString(text));
});
// The save's state, for the page to tell the player (WebStoreEvent's order).
EM_JS(void, wr_js_store_event, (int event), {
    if (Module.wrStore) Module.wrStore(['stored', 'unsaved', 'conflict'][event]);
});
// The scene on screen: the page offers a new version only on the title and keeps the
// browser's back button from leaving a game.
EM_JS(void, wr_js_scene, (const char* name), {
    if (Module.wrScene) Module.wrScene(UTF8ToString(name));
});
// The notch's insets in CSS pixels (left, top, right, bottom), from the page's
// env(safe-area-inset-*) as its #safe element's padding holds them.
EM_JS(void, wr_js_safe_insets, (double* out), {
    const safe = document.getElementById('safe');
    const style = safe ? getComputedStyle(safe) : null;
    const px = (v) => parseFloat(v) || 0;
    HEAPF64[(out >> 3) + 0] = style ? px(style.paddingLeft) : 0;
    HEAPF64[(out >> 3) + 1] = style ? px(style.paddingTop) : 0;
    HEAPF64[(out >> 3) + 2] = style ? px(style.paddingRight) : 0;
    HEAPF64[(out >> 3) + 3] = style ? px(style.paddingBottom) : 0;
});
EM_JS(double, wr_js_now, (), {
    return performance.now() / 1000;
});
// clang-format on

namespace wr {

namespace {

constexpr double kScriptFrame = 1.0 / 60.0;  // scripts run on the same virtual clock as headless
constexpr double kLongestFrame = 0.1;        // a tab that stalled does not make the clock jump
constexpr double kSpareTimeEnds = 0.008;     // spare work stops this far into a 60 Hz frame
constexpr const char* kAssets = "/assets";

class LocalStorage : public KeyValueStorage {
public:
    bool get(const std::string& key, std::optional<std::string>& value, std::string& why) override {
        int status = 0;
        char* text = wr_js_storage_get(key.c_str(), &status);
        value.reset();
        if (status == 0 && text) value = text;
        if (status == 2) why = text ? text : "refused";
        std::free(text);
        return status != 2;
    }
    bool set(const std::string& key, const std::string& value, std::string& why) override {
        char* error = wr_js_storage_set(key.c_str(), value.c_str());
        if (!error) return true;
        why = error;
        std::free(error);
        return false;
    }
    bool remove(const std::string& key, std::string&) override {
        wr_js_storage_remove(key.c_str());
        return true;
    }
};

// The developer log: the browser's console, and the page's list for tests.
class PageLog : public Log {
protected:
    void emit(bool isError, const std::string& line) override { wr_js_log(isError, line.c_str()); }
};

// Events go to the developer log as one JSON line each; the page has no analytics service.
class PageAnalytics : public Analytics {
public:
    explicit PageAnalytics(Log& log) : log_(log) {}
    void gameStart() override { send("game_start", {}); }
    void gameOver() override { send("game_over", {}); }
    void custom(const std::string& name, const std::map<std::string, std::string>& params) override {
        send(name, params);
    }

private:
    void send(const std::string& name, const std::map<std::string, std::string>& params) {
        remember(name);
        std::string line = "analytics: {\"event\":" + json::quote(name) + ",\"params\":{";
        bool first = true;
        for (const auto& [key, value] : params) {
            line += (first ? "" : ",") + json::quote(key) + ":" + json::quote(value);
            first = false;
        }
        log_.info(line + "}}");
    }
    Log& log_;
};

class PageSystem : public System {
public:
    void openUrl(const std::string& address) override {
        rememberUrl(address);
        if (opens) wr_js_open(address.c_str());
    }
    bool networkReachable() const override { return forced_ >= 0 ? forced_ == 1 : wr_js_online() != 0; }
    void setNetworkOverride(int forced) override { forced_ = forced; }
    std::string assetFolder() const override { return kAssets; }
    bool opens = true;  // scripts record addresses without opening tabs

private:
    int forced_ = -1;
};

class PageShare : public ShareSheet {
public:
    void share(const std::string& text, const std::string& link, const std::string& imagePath) override {
        const ShareAction action = buildShareAction(text, link, imagePath);
        wr_js_share(action.text.c_str(), action.attachment.c_str(), action.contentType.c_str());
    }
};

// The player's settings (the sound switch), in localStorage beside the saves.
class PageSettings : public Settings {
public:
    PageSettings(KeyValueStorage& storage, Log& log) : storage_(storage), log_(log) {
        std::optional<std::string> value;
        std::string why;
        if (storage_.get(kKey, value, why) && value) sound_ = *value != "sound=off";
    }
    bool soundOn() const override { return sound_; }
    void setSoundOn(bool on) override {
        sound_ = on;
        std::string why;
        if (!storage_.set(kKey, on ? "sound=on" : "sound=off", why))
            log_.error("settings: cannot keep the sound switch in the browser's storage (" + why + ")");
    }

private:
    static constexpr const char* kKey = "witchroom.settings";
    KeyValueStorage& storage_;
    Log& log_;
    bool sound_ = true;
};

std::string dateStamp() { return utcText("%Y%m%d-%H%M%S"); }

class WebApp : public ScriptHost {
public:
    WebApp(Options options, const Registry& registry) : options_(std::move(options)), registry_(registry) {}

    bool start(std::string& error) {
        catalog_ = AssetCatalog::scan(kAssets);
        loader_ = std::make_unique<SceneLoader>(registry_, catalog_);
        analytics_ = std::make_unique<PageAnalytics>(log_);
        system_.setNetworkOverride(options_.network);
        if (!parseSimAdSettings(options_.ads, adSettings_, error)) return false;
        HostOptions hostOptions;
        double cssWidth = 0, cssHeight = 0;
        emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
        hostOptions.width = std::max(1, static_cast<int>(cssWidth));
        hostOptions.height = std::max(1, static_cast<int>(cssHeight));
        host_ = SdlHost::create(hostOptions, catalog_, log_, error);
        if (!host_) return false;
        if (options_.rasterCache) host_->useRasterStorage(std::make_unique<PageRasterStorage>());
        // The first scene fits its bars as it is built: the insets must be known before.
        wr_js_safe_insets(insets_.data());
        return boot(options_.scene, error);
    }

    // One animation frame of the page.
    void animationFrame() {
        for (const HostEvent& e : host_->poll()) {
            switch (e.kind) {
                case HostEventKind::Tap: tap(e.x, e.y); break;
                case HostEventKind::PointerUp: engine_->pointerUp(); break;
                case HostEventKind::PointerMove: engine_->pointerMoved(e.x, e.y); break;
                case HostEventKind::Key: engine_->queueKey(e.key); break;
                case HostEventKind::Resized: applyScreen(); break;
                // The page's visibility, not SDL's window, says whether the tab is behind another.
                case HostEventKind::Background:
                case HostEventKind::Foreground:
                case HostEventKind::Quit: break;
            }
        }
        const double now = wr_js_now();
        const double dt = std::clamp(now - lastTime_, 0.0, kLongestFrame);
        lastTime_ = now;
        step(dt, true);
        // The game's own work in this frame, for ./bench: the browser's wait for vsync is not in it.
        longestFrame_ = std::max(longestFrame_, wr_js_now() - now);
        // What is left of the frame goes to the pictures out of sight and the raster cache,
        // as the desktop's wait for the next frame does.
        host_->useSpareTime([now] { return wr_js_now() - now < kSpareTimeEnds; });
    }

    // The longest animation frame's work since the last call, in milliseconds.
    double takeLongestFrame() { return std::exchange(longestFrame_, 0.0) * 1000.0; }

    void setBackground(bool background) {
        if (background == background_) return;
        background_ = background;
        if (background)
            engine_->goToBackground();
        else
            engine_->returnFromBackground();
    }

    // Another tab took the save: this one writes nothing more (the page covers it).
    void giveUp() {
        writer_ = false;
        if (store_) store_->setLive(false);
    }

    // The save taken back from another tab, whose steps this tab's scene does not show:
    // the game starts again from the stored value, in the game scene if it was there.
    void takeOver() {
        writer_ = true;
        const std::string scene = engine_->sceneName() == "GameScene" ? "GameScene" : "TitleScene";
        std::string error;
        shutDown();
        if (!boot(scene, error)) log_.error(error);
    }

    // The page shown again: a step that a full storage refused is tried once more.
    void saveNow() {
        if (store_) store_->save();
    }

    // The browser's back button, as a phone's.
    void back() { engine_->back(); }

    void setSafeInsets(double left, double top, double right, double bottom) {
        insets_ = {left, top, right, bottom};
        applyScreen();
    }

    std::string run(const std::string& line) {
        if (!runner_) makeRunner();
        std::vector<std::string> words;
        std::string why;
        if (!splitScriptLine(line, words, why)) return "error: " + why;
        if (words.empty()) return "ok";
        system_.opens = false;
        ScriptRunner::Result r = runner_->execute(words);
        system_.opens = true;
        lastTime_ = wr_js_now();  // the script's frames ran on their own clock
        if (r.status == ScriptRunner::Status::Ok) return r.output.empty() ? "ok" : r.output;
        return (r.status == ScriptRunner::Status::Failed ? "failed: " : "error: ") + r.message;
    }

    // ScriptHost
    Engine& engine() override { return *engine_; }
    // A script's frames are not drawn: the next animation frame shows where they got to.
    void frame() override { step(kScriptFrame, false); }
    double clock() override { return hostTime_; }
    void tap(float x, float y) override {
        if (!overlay_->tap(x, y)) engine_->pointerDown(x, y);
    }
    void restart() override {
        std::string error;
        shutDown();
        if (!boot("TitleScene", error)) log_.error(error);
    }
    bool screenshot(const std::string& path, std::string& error) override {
        return host_->screenshot(*engine_, path, error);
    }

private:
    // The order of every frame, as on the desktop: the host's clock, the network's events
    // up to it, the game (asleep in the background), the network's objects on screen.
    void step(double dt, bool draw) {
        hostTime_ += dt;
        ads_->tick();
        engine_->frame(dt);
        overlay_->sync();
        if (engine_->sceneName() != sceneShown_) {
            sceneShown_ = engine_->sceneName();
            wr_js_scene(sceneShown_.c_str());
        }
        if (draw) host_->present(*engine_);
        if (!engine_->loadErrors().empty() && !failed_) {
            failed_ = true;
            std::string all;
            for (auto& e : engine_->loadErrors()) all += e + "\n";
            log_.error(all);
            wr_js_failed(all.c_str());
        }
        // The first scene's first frame is on the canvas (the title's, unless ?scene= says otherwise).
        if (!announced_ && draw) {
            announced_ = true;
            wr_js_ready();
        }
    }

    // The canvas's pixels and the page's safe-area insets (CSS pixels) as the game's screen.
    void applyScreen() {
        if (!engine_) return;
        ScreenInfo screen = engine_->screen();
        screen.width = host_->width();
        screen.height = host_->height();
        const double ratio = emscripten_get_device_pixel_ratio();
        const float left = float(insets_[0] * ratio), top = float(insets_[1] * ratio),
                    right = float(insets_[2] * ratio), bottom = float(insets_[3] * ratio);
        screen.safeArea = Rect{left, bottom, std::max(1.f, float(screen.width) - left - right),
                               std::max(1.f, float(screen.height) - top - bottom)};
        if (options_.safeArea) screen.safeArea = *options_.safeArea;
        engine_->setScreen(screen);
    }

    void shutDown() {
        overlay_.reset();
        engine_.reset();
        ads_.reset();
        store_.reset();
        settings_.reset();
    }

    bool boot(const std::string& scene, std::string& error) {
        registry_.appStarted();
        // The network is another app: its clock runs on while the game sleeps in the background.
        ads_ = std::make_unique<SimAdNetwork>(mainThread_, adSettings_, [this] { return hostTime_; });
        ads_->reachable = [this] { return system_.networkReachable(); };
        store_ = WebStore::open(storage_, options_.save, log_, dateStamp);
        store_->onEvent([](WebStoreEvent event) { wr_js_store_event(static_cast<int>(event)); });
        store_->setLive(writer_);
        settings_ = std::make_unique<PageSettings>(storage_, log_);
        host_->audio().setMuted(options_.mute || !settings_->soundOn());
        Services services;
        services.log = &log_;
        services.store = store_.get();
        services.analytics = analytics_.get();
        services.system = &system_;
        services.share = &share_;
        services.audio = &host_->audio();
        services.sprites = &catalog_;
        services.mainThread = &mainThread_;
        services.ads = ads_.get();
        services.settings = settings_.get();
        engine_ = std::make_unique<Engine>(registry_, services);
        overlay_ = std::make_unique<AdOverlay>(*engine_, *ads_);
        applyScreen();
        engine_->setSceneFactory([this](const std::string& name, std::vector<std::string>& errors) {
            return loader_->load(name, errors);
        });
        std::vector<std::string> errors;
        if (!engine_->loadSceneNow(scene, errors)) {
            error.clear();
            for (auto& e : errors) error += e + "\n";
            if (error.empty()) error = "cannot load scene " + scene;
            return false;
        }
        lastTime_ = wr_js_now();
        return true;
    }

    void makeRunner() {
        runner_ = std::make_unique<ScriptRunner>(*this);
        addAdScriptCommands(*runner_, *this, *ads_);
    }

    Options options_;
    const Registry& registry_;
    AssetCatalog catalog_;
    std::unique_ptr<SceneLoader> loader_;
    PageLog log_;
    std::unique_ptr<PageAnalytics> analytics_;
    PageSystem system_;
    PageShare share_;
    LocalStorage storage_;
    std::unique_ptr<SdlHost> host_;
    std::unique_ptr<WebStore> store_;
    std::unique_ptr<PageSettings> settings_;
    MainThreadQueue mainThread_;
    SimAdSettings adSettings_;
    std::unique_ptr<SimAdNetwork> ads_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<AdOverlay> overlay_;
    std::unique_ptr<ScriptRunner> runner_;
    std::array<double, 4> insets_{0, 0, 0, 0};
    double lastTime_ = 0;
    double longestFrame_ = 0;
    double hostTime_ = 0;
    std::string sceneShown_;
    bool writer_ = true;  // this tab holds the save (see giveUp)
    bool background_ = false;
    bool announced_ = false;
    bool failed_ = false;
};

Registry* gRegistry = nullptr;
WebApp* gApp = nullptr;

void animationFrame(void* app) { static_cast<WebApp*>(app)->animationFrame(); }

}  // namespace

}  // namespace wr

extern "C" {

// The page's calls into the game (see web/witchroom-page.js).
EMSCRIPTEN_KEEPALIVE const char* wr_run(const char* line) {
    static std::string answer;
    answer = wr::gApp ? wr::gApp->run(line ? line : "") : std::string("error: the game has not started");
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE double wr_longest_frame_ms() { return wr::gApp ? wr::gApp->takeLongestFrame() : 0.0; }

EMSCRIPTEN_KEEPALIVE void wr_set_background(int background) {
    if (wr::gApp) wr::gApp->setBackground(background != 0);
}

EMSCRIPTEN_KEEPALIVE void wr_set_safe_insets(double left, double top, double right, double bottom) {
    if (wr::gApp) wr::gApp->setSafeInsets(left, top, right, bottom);
}

// 0: another tab took the save; 1: this tab takes it back.
EMSCRIPTEN_KEEPALIVE void wr_set_writer(int writer) {
    if (!wr::gApp) return;
    if (writer)
        wr::gApp->takeOver();
    else
        wr::gApp->giveUp();
}

EMSCRIPTEN_KEEPALIVE void wr_save_now() {
    if (wr::gApp) wr::gApp->saveNow();
}

EMSCRIPTEN_KEEPALIVE void wr_back() {
    if (wr::gApp) wr::gApp->back();
}

}  // extern "C"

int main(int argc, char** argv) {
    wr::Options options;
    std::string error;
    if (!wr::parseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        wr_js_failed(("witchroom: " + error).c_str());
        return 2;
    }
    wr::gRegistry = new wr::Registry;
    wr::registerGameComponents(*wr::gRegistry);
    wr::registerAdOverlay(*wr::gRegistry);
    auto* app = new wr::WebApp(options, *wr::gRegistry);
    if (!app->start(error)) {
        std::cerr << error << "\n";
        wr_js_failed(error.c_str());
        return 2;
    }
    wr::gApp = app;
    // Frames come from the browser's animation frames; main returns and the page lives on.
    emscripten_set_main_loop_arg(wr::animationFrame, app, 0, 0);
    return 0;
}
