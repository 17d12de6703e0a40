// The browser host: the game in a page, compiled to WebAssembly.
//
// It plays the same session as the desktop over the same SDL host (SDL draws into the
// page's canvas) and brings what a page has instead of a desktop: the frame from the
// browser's animation frames, the progress in localStorage, links in a new tab, the
// browser's share sheet or clipboard, a tab in the background as the app in the
// background, and window.witchroom.run(line) for the same scripts as `--script -`.

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <utility>

#include "app/options.h"
#include "app/session.h"
#include "base/json.h"
#include "base/utc_text.h"
#include "engine/engine.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/sdl_text_layout.h"
#include "hosts/web/page_services.h"
#include "hosts/web/web_app.h"
#include "hosts/web/web_raster_storage.h"
#include "hosts/web/web_svg_helpers.h"
#include "hosts/web/web_store.h"
#include "qa/script.h"
#include "scenefile/assets.h"

// The page's side of each service (page_services.h) and of the session. Every call is
// wrapped so that a refusal of the browser (storage switched off, a blocked pop-up)
// comes back as an answer, never as an exception through the game. They stand here, in
// the file that is always linked: a library member holding only them would be left out.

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
// The save's state, for the page to tell the player (WebStoreEvent's order).
EM_JS(void, wr_js_store_event, (int event), {
    if (Module.wrStore) Module.wrStore(['stored', 'unsaved', 'conflict'][event]);
});
// The scene on screen: the page offers a new version only on the title and keeps the
// browser's back button from leaving a game.
EM_JS(void, wr_js_scene, (const char* name), {
    if (Module.wrScene) Module.wrScene(UTF8ToString(name));
});
EM_JS(void, wr_js_failed, (const char* text), {
    if (Module.wrFailed) Module.wrFailed(UTF8ToString(text));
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

constexpr double kSpareTimeEnds = 0.008;  // spare work stops this far into a 60 Hz frame
// How long a frame waits for the helpers at most (s): the first, and every later one.
constexpr double kLongestFirstHold = 3.0;
constexpr double kLongestHold = 0.5;
constexpr const char* kAssets = kPageAssets;

std::string dateStamp() { return utcText("%Y%m%d-%H%M%S"); }

// The page around a session: the canvas, the browser's services, the page's animation
// frames and its calls.
class WebApp : public SessionHost {
public:
    WebApp(Options options, const Registry& registry) : options_(std::move(options)), registry_(registry) {}

    bool start(std::string& error) {
        catalog_ = AssetCatalog::scan(kAssets);
        analytics_ = std::make_unique<PageAnalytics>(log_);
        system_.setNetworkOverride(options_.network);
        Session::Setup setup;
        if (!parseSimAdSettings(options_.ads, setup.ads, error)) return false;
        HostOptions hostOptions;
        double cssWidth = 0, cssHeight = 0;
        emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
        hostOptions.width = std::max(1, static_cast<int>(cssWidth));
        hostOptions.height = std::max(1, static_cast<int>(cssHeight));
        hostOptions.rendererLater = true;
        host_ = SdlHost::create(hostOptions, catalog_, log_, error);
        if (!host_) return false;
        if (options_.rasterCache) host_->useRasterStorage(std::make_unique<PageRasterStorage>());
        host_->useSvgHelpers(std::make_unique<PageSvgHelpers>());
        // A frame's pictures are drawn by the helpers and the page side by side, and the
        // frame shown once they all are.
        host_->holdFramesUntilWhole(true);
        // The first scene fits its bars as it is built: the insets must be known before.
        wr_js_safe_insets(insets_.data());
        setup.lent.log = &log_;
        setup.lent.analytics = analytics_.get();
        setup.lent.system = &system_;
        setup.lent.share = &share_;
        setup.lent.audio = &host_->audio();
        setup.mute = options_.mute;
        setup.language = options_.language;
        session_ = std::make_unique<Session>(registry_, catalog_, *this, std::move(setup));
        if (!session_->boot(options_.scene, error)) return false;
        // The first frame's pictures go to the helpers before the renderer is made (WebGL's
        // context takes a while).
        host_->askPicturesInView(session_->engine());
        return true;
    }

    // Whether the first frame's pictures are with the helpers: the page then has a moment
    // to hand them over before the renderer is made (a worker still starting hears the
    // page only between its tasks). Where they all came from the raster cache, it goes on.
    bool waitsForHelpers() const { return host_->picturesWithHelpers(); }

    // The renderer, and the first frame begun: it is shown once its pictures are back (the
    // page paints it the moment the last one is).
    bool openWindow(std::string& error) {
        if (!host_->openRenderer(error)) return false;
        host_->linkRendererPrograms();
        host_->present(session_->engine());
        return true;
    }

    // One animation frame of the page.
    void animationFrame() {
        // The page's visibility, not SDL's window, says whether the tab is behind another.
        for (const HostEvent& e : host_->poll())
            if (!sendInput(*session_, e) && e.kind == HostEventKind::Resized) applyScreen();
        const double started = wr_js_now();
        session_->play();
        watchForFailure();
        reportScene();
        // The first scene's first frame is on the canvas (the title's, unless ?scene= says otherwise).
        watchHeldFrames();
        // What is left of the frame goes to the pictures out of sight and the raster cache,
        // as the desktop's wait for the next frame does.
        host_->useSpareTime([started] { return wr_js_now() - started < kSpareTimeEnds; });
        // The game's own work in this frame, for ./bench, the spare time's with it: the
        // browser's wait for vsync is not in it.
        longestFrame_ = std::max(longestFrame_, wr_js_now() - started);
    }

    // A frame held for the pictures the helpers draw is held only so long: then the next
    // draws what is still missing itself. The first frame's time is announced to the page.
    void watchHeldFrames() {
        const double now = wr_js_now();
        if (host_->framePresented()) {
            if (heldSince_ > 0) longestHold_ = std::max(longestHold_, now - heldSince_);
            heldSince_ = 0;
            host_->holdFramesUntilWhole(true);
            if (!announced_) {
                announced_ = true;
                wr_js_ready();
            }
            return;
        }
        if (heldSince_ == 0) heldSince_ = now;
        if (now - heldSince_ > (announced_ ? kLongestHold : kLongestFirstHold)) host_->holdFramesUntilWhole(false);
    }

    // The helpers have brought back every picture a held frame waits for: it is painted now.
    void picturesBack() {
        if (!session_ || host_->framePresented()) return;
        host_->present(session_->engine());
        watchHeldFrames();
    }

    // Whether pictures wait to be drawn ahead or kept (for the tests: a visit has kept
    // all it will once none do).
    bool picturesWaiting() const { return host_->hasSpareWork(); }

    // The longest animation frame's work since the last call, in milliseconds.
    double takeLongestFrame() { return std::exchange(longestFrame_, 0.0) * 1000.0; }
    // The longest a frame was held for the helpers since the last call, in milliseconds.
    double takeLongestHold() { return std::exchange(longestHold_, 0.0) * 1000.0; }

    void setBackground(bool background) {
        if (background == background_) return;
        background_ = background;
        if (background)
            session_->engine().goToBackground();
        else
            session_->engine().returnFromBackground();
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
        const std::string scene = session_->engine().sceneName() == "GameScene" ? "GameScene" : "TitleScene";
        std::string error;
        session_->shutDown();
        store_ = nullptr;
        if (!session_->boot(scene, error)) log_.error(error);
    }

    // The page shown again: a step that a full storage refused is tried once more.
    void saveNow() {
        if (store_) store_->save();
    }

    // The browser's back button, as a phone's.
    void back() { session_->engine().back(); }

    void setSafeInsets(double left, double top, double right, double bottom) {
        insets_ = {left, top, right, bottom};
        applyScreen();
    }

    std::string run(const std::string& line) {
        std::vector<std::string> words;
        std::string why;
        if (!splitScriptLine(line, words, why)) return "error: " + why;
        if (words.empty()) return "ok";
        system_.opens = false;
        ScriptRunner::Result r = session_->scriptRunner().execute(words);
        system_.opens = true;
        session_->playFromNow();
        // A command may have changed the scene without a frame (load): the page hears of it now.
        reportScene();
        if (r.status == ScriptRunner::Status::Ok) return r.output.empty() ? "ok" : r.output;
        return (r.status == ScriptRunner::Status::Failed ? "failed: " : "error: ") + r.message;
    }

    // SessionHost
    std::unique_ptr<ProgressStore> openStore() override {
        auto store = WebStore::open(storage_, options_.save, log_, dateStamp);
        store->onEvent([](WebStoreEvent event) { wr_js_store_event(static_cast<int>(event)); });
        store->setLive(writer_);
        store_ = store.get();
        return store;
    }
    std::unique_ptr<Settings> openSettings() override { return std::make_unique<PageSettings>(storage_, log_); }
    // The canvas's pixels and the page's safe-area insets (CSS pixels) as the game's screen.
    ScreenInfo screen() const override {
        ScreenInfo screen;
        screen.width = host_->width();
        screen.height = host_->height();
        const double ratio = emscripten_get_device_pixel_ratio();
        const float left = float(insets_[0] * ratio), top = float(insets_[1] * ratio),
                    right = float(insets_[2] * ratio), bottom = float(insets_[3] * ratio);
        screen.safeArea = Rect{left, bottom, std::max(1.f, float(screen.width) - left - right),
                               std::max(1.f, float(screen.height) - top - bottom)};
        if (options_.safeArea) screen.safeArea = *options_.safeArea;
        return screen;
    }
    std::vector<std::string> deviceLocales() const override { return preferredLocales(); }
    double now() const override { return wr_js_now(); }
    void present(Engine& engine) override { host_->present(engine); }
    // A script's frames are not drawn: the next animation frame shows where they got to.
    void scriptFrame() override {
        session_->step(Session::kScriptFrame);
        watchForFailure();
        reportScene();
    }
    bool screenshot(Engine& engine, const std::string& path, std::string& error) override {
        return host_->screenshot(engine, path, error);
    }
    void restartFailed(const std::string& errors) override { log_.error(errors); }

private:
    // A scene the game went on to load could not be: the page says so, once.
    void watchForFailure() {
        const std::vector<std::string>& errors = session_->engine().loadErrors();
        if (errors.empty() || failed_) return;
        failed_ = true;
        const std::string all = errorLines(errors);
        log_.error(all);
        wr_js_failed(all.c_str());
    }

    void reportScene() {
        if (session_->engine().sceneName() == sceneShown_) return;
        sceneShown_ = session_->engine().sceneName();
        wr_js_scene(sceneShown_.c_str());
    }

    void applyScreen() {
        if (session_) session_->engine().setScreen(screen());
    }

    Options options_;
    const Registry& registry_;
    AssetCatalog catalog_;
    PageLog log_;
    std::unique_ptr<PageAnalytics> analytics_;
    PageSystem system_;
    PageShare share_;
    LocalStorage storage_;
    std::unique_ptr<SdlHost> host_;
    std::unique_ptr<Session> session_;
    WebStore* store_ = nullptr;  // the session's, from its last boot
    std::string sceneShown_;
    bool writer_ = true;  // this tab holds the save (see giveUp)
    std::array<double, 4> insets_{0, 0, 0, 0};
    double longestFrame_ = 0;
    bool background_ = false;
    bool announced_ = false;
    double heldSince_ = 0;  // when the frame on screen began to wait for its pictures (0: it is not)
    double longestHold_ = 0;
    bool failed_ = false;
};

WebApp* gApp = nullptr;

void animationFrame(void* app) { static_cast<WebApp*>(app)->animationFrame(); }

void failedToStart(const std::string& error) {
    std::cerr << error << "\n";
    wr_js_failed(error.c_str());
}

void startFrames(void* app) { emscripten_set_main_loop_arg(animationFrame, app, 0, 0); }

// STEP of APP's start in a task of its own while the helpers draw its first frame's
// pictures, so that the page can hand them over and take them back in between; else at once.
void nextStep(WebApp* app, void (*step)(void*)) {
    if (app->waitsForHelpers())
        emscripten_async_call(step, app, 0);
    else
        step(app);
}

void openWindow(void* data) {
    auto* app = static_cast<WebApp*>(data);
    std::string error;
    if (!app->openWindow(error)) {
        failedToStart(error);
        return;
    }
    // The helpers' pictures that came back while the renderer was made wait in the page's
    // queue: the frames start behind them, so that the first frame is painted the moment
    // they are in (the page does that itself) rather than after an animation frame that
    // still waits for them.
    nextStep(app, startFrames);
}

}  // namespace

int startInPage(const std::vector<std::string>& args, const Registry& registry) {
    Options options;
    std::string error;
    if (!parseOptions(args, options, error)) {
        wr_js_failed(("witchroom: " + error).c_str());
        return 2;
    }
    auto* app = new WebApp(options, registry);
    if (!app->start(error)) {
        failedToStart(error);
        return 2;
    }
    gApp = app;
    // Main returns and the page lives on: the window comes, then the frames, from the
    // browser's animation frames.
    nextStep(app, openWindow);
    return 0;
}

}  // namespace wr

extern "C" {

// The page's calls into the game (see web/witchroom-page.js).
EMSCRIPTEN_KEEPALIVE const char* wr_run(const char* line) {
    static std::string answer;
    answer = wr::gApp ? wr::gApp->run(line ? line : "") : std::string("error: the game has not started");
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE double wr_longest_frame_ms() { return wr::gApp ? wr::gApp->takeLongestFrame() : 0.0; }
EMSCRIPTEN_KEEPALIVE double wr_longest_hold_ms() { return wr::gApp ? wr::gApp->takeLongestHold() : 0.0; }

EMSCRIPTEN_KEEPALIVE void wr_pictures_back() {
    if (wr::gApp) wr::gApp->picturesBack();
}
EMSCRIPTEN_KEEPALIVE int wr_pictures_waiting() { return wr::gApp && wr::gApp->picturesWaiting() ? 1 : 0; }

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

// The page idle after the first frame: the line rules that the first text too wide for
// its box will need are opened now, not in that text's frame.
EMSCRIPTEN_KEEPALIVE void wr_prepare_line_rules() {
    wr::prepareLineRules(wr::Language::Japanese);
    wr::prepareLineRules(wr::Language::English);
}

}  // extern "C"
