// The SDL host, the desktop's and the browser's: the window and its events, the frame
// clock, dialogs, the clipboard and links. What it draws comes from the scene painter
// (sdl_painter.cpp).
//
// Headless runs (scripts, CI) have no display at all, so the video subsystem is started
// only for a window; screenshots are painted by a software renderer of their own.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/session.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/sdl_sprite_raster.h"

namespace wr {

std::vector<std::string> preferredLocales() {
    std::vector<std::string> out;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    for (const SDL_Locale* l = locales; l && l->language; ++l)
        out.push_back(std::string(l->language) + (l->country ? std::string("_") + l->country : std::string()));
    SDL_free(locales);
    return out;
}

namespace {

struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;

}  // namespace

struct SdlHost::State {
    State(const HostOptions& options, const AssetCatalog& assets, Log& log)
        : options(options), log(log), resources(assets, log, options.fontPath) {}

    ~State() {
        resources.keepPictures();
        offscreen.reset();
        hand.reset();
        arrow.reset();
        windowPainter.reset();
        renderer.reset();
        window.reset();
        resources.closeFonts();
        if (ttfUp) TTF_Quit();
        if (imageUp) IMG_Quit();
        audio.reset();
        if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Window coordinates to the renderer's pixels, which differ on high-density screens.
    std::pair<float, float> toPixels(float x, float y) const {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window.get(), &ww, &wh);
        if (ww <= 0 || wh <= 0) return {x, y};
        return {x * float(width) / float(ww), y * float(height) / float(wh)};
    }

    HostOptions options;
    Log& log;
    SdlPaintResources resources;
    bool videoUp = false, imageUp = false, ttfUp = false;
    WindowPtr window;
    RendererPtr renderer;
    std::unique_ptr<SdlPainter> windowPainter;
    std::unique_ptr<SdlOffscreen> offscreen;
    std::unique_ptr<SdlAudio> audio;
    int width = 0, height = 0;
    bool background = false;
    std::unique_ptr<SDL_Cursor, void (*)(SDL_Cursor*)> hand{nullptr, SDL_FreeCursor}, arrow{nullptr, SDL_FreeCursor};
    bool handCursor = false;
    bool repaint = false;  // the window lost its picture (exposed, device reset)
    bool presented = true;  // the last frame went to the screen (not held for its pictures)
    bool holdFrames = false;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    double nextFrame = 0;
};

SdlHost::SdlHost(std::unique_ptr<State> state) : s_(std::move(state)) {}
SdlHost::~SdlHost() = default;

bool SdlHost::makeRenderer(State& s, std::string& error) {
    s.renderer.reset(SDL_CreateRenderer(s.window.get(), -1, SDL_RENDERER_ACCELERATED));
    if (!s.renderer) s.renderer.reset(SDL_CreateRenderer(s.window.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!s.renderer) {
        error = SDL_GetError();
        return false;
    }
    SDL_GetRendererOutputSize(s.renderer.get(), &s.width, &s.height);
    s.windowPainter = std::make_unique<SdlPainter>(s.renderer.get(), s.resources);
    if (s.holdFrames) s.windowPainter->waitForHelpers(true);
    return true;
}

bool SdlHost::openRenderer(std::string& error) {
    if (s_->renderer || !s_->window) return s_->renderer != nullptr;
    return makeRenderer(*s_, error);
}

void SdlHost::linkRendererPrograms() {
    if (s_->windowPainter) s_->windowPainter->linkPrograms();
}

bool SdlHost::picturesWithHelpers() const { return s_->resources.picturesWithHelpers(); }

void SdlHost::askPicturesInView(Engine& engine) {
    if (s_->windowPainter) return;  // its first frame asks
    SdlPainter(nullptr, s_->resources).askInView(engine, s_->width, s_->height);
}

std::unique_ptr<SdlHost> SdlHost::create(const HostOptions& options, const AssetCatalog& assets, Log& log,
                                         std::string& error) {
    auto s = std::make_unique<State>(options, assets, log);
    if (!options.rasterCache.empty())
        s->resources.useRasterCache(
            std::make_unique<RasterCache>(std::make_unique<FolderRasterStorage>(options.rasterCache), log,
                                          RasterCache::kDefaultLimit, kSvgPixelOrder));
    if (options.headless) {
        s->width = std::max(1, options.width);
        s->height = std::max(1, options.height);
    } else {
        // A phone's back button is the game's to handle (it steps back), not the system's to quit with.
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return nullptr;
        }
        s->videoUp = true;
        // Without a display SDL quietly falls back to a driver that shows nothing, and
        // the game would play on in a window nobody can see. Only a developer who asks
        // for such a driver by name gets one.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
            error = "no display (SDL found only its \"" + driver + "\" video driver)";
            return nullptr;
        }
        s->window.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         std::max(1, options.width), std::max(1, options.height),
                                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
        if (!s->window) {
            error = SDL_GetError();
            return nullptr;
        }
        SDL_GetWindowSizeInPixels(s->window.get(), &s->width, &s->height);
        if (!options.rendererLater && !makeRenderer(*s, error)) return nullptr;
    }
    s->imageUp = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    if (TTF_Init() == 0)
        s->ttfUp = true;
    else
        log.error(std::string("draw: no text rendering (") + TTF_GetError() + ")");
    s->audio = std::make_unique<SdlAudio>(!options.headless, assets, log);
    return std::unique_ptr<SdlHost>(new SdlHost(std::move(s)));
}

bool sendInput(Session& session, const HostEvent& event) {
    switch (event.kind) {
        case HostEventKind::PointerDown: session.pointerDown(event.x, event.y, event.pointer); return true;
        case HostEventKind::PointerUp: session.engine().pointerUp(event.x, event.y, event.pointer); return true;
        case HostEventKind::PointerMove:
            session.engine().pointerMoved(event.x, event.y, event.pointer);
            return true;
        case HostEventKind::Key: session.engine().queueKey(event.key); return true;
        case HostEventKind::Quit:
        case HostEventKind::Background:
        case HostEventKind::Foreground:
        case HostEventKind::Resized: return false;
    }
    return false;
}

std::vector<HostEvent> SdlHost::poll() {
    std::vector<HostEvent> events;
    if (!s_->window) return events;
    auto goBackground = [&](bool background) {
        if (s_->background == background) return;
        s_->background = background;
        events.push_back({background ? HostEventKind::Background : HostEventKind::Foreground});
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: events.push_back({HostEventKind::Quit}); break;
            // A finger also sends mouse events; its own events are the ones we take.
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                    auto [x, y] = s_->toPixels(float(e.button.x), float(e.button.y));
                    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                    events.push_back({down ? HostEventKind::PointerDown : HostEventKind::PointerUp, x, y});
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID) {
                    auto [x, y] = s_->toPixels(float(e.motion.x), float(e.motion.y));
                    events.push_back({HostEventKind::PointerMove, x, y});
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                const HostEventKind kind = e.type == SDL_FINGERDOWN ? HostEventKind::PointerDown
                                           : e.type == SDL_FINGERUP ? HostEventKind::PointerUp
                                                                    : HostEventKind::PointerMove;
                events.push_back({kind, e.tfinger.x * float(s_->width), e.tfinger.y * float(s_->height), 0, 0, {},
                                  static_cast<Engine::PointerId>(e.tfinger.fingerId)});
                break;
            }
            case SDL_KEYDOWN:
                if (!e.key.repeat) events.push_back({HostEventKind::Key, 0, 0, 0, 0, SDL_GetKeyName(e.key.keysym.sym)});
                break;
            case SDL_APP_WILLENTERBACKGROUND: goBackground(true); break;
            case SDL_APP_DIDENTERFOREGROUND: goBackground(false); break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                if (s_->windowPainter) s_->windowPainter->forgetTextures();
                s_->repaint = true;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    // A minimised window is the app in the background, as a phone's home
                    // button makes it. Shown and hidden are not: a window manager that
                    // reparents a new window sends shown, hidden, shown before the first
                    // frame, which would be a trip away at every start.
                    case SDL_WINDOWEVENT_MINIMIZED: goBackground(true); break;
                    case SDL_WINDOWEVENT_RESTORED: goBackground(false); break;
                    case SDL_WINDOWEVENT_EXPOSED: s_->repaint = true; break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED: {
                        int w = 0, h = 0;
                        SDL_GetRendererOutputSize(s_->renderer.get(), &w, &h);
                        s_->repaint = true;
                        if (w > 0 && h > 0 && (w != s_->width || h != s_->height)) {
                            s_->width = w;
                            s_->height = h;
                            events.push_back({HostEventKind::Resized, 0, 0, w, h});
                        }
                        break;
                    }
                    default: break;
                }
                break;
            default: break;
        }
    }
    return events;
}

void SdlHost::present(Engine& engine) {
    if (!s_->windowPainter) return;
    if (!engine.needsRedraw() && !s_->repaint && !s_->windowPainter->wantsRepaint()) return;
    s_->windowPainter->paint(engine);
    if (!s_->windowPainter->paintedWhole()) {
        s_->repaint = true;  // painted again next frame, with what the helpers have drawn by then
        s_->presented = false;
        return;
    }
    s_->presented = true;
    SDL_RenderPresent(s_->renderer.get());
    engine.clearRedraw();
    s_->repaint = false;
}

bool SdlHost::screenshot(Engine& engine, const std::string& pngPath, std::string& error) {
    if (!s_->offscreen) s_->offscreen = std::make_unique<SdlOffscreen>(s_->resources);
    return s_->offscreen->screenshot(engine, pngPath, error);
}

void SdlHost::useSpareTime(const std::function<bool()>& timeLeft) {
    // Writing first: a picture waiting to be written holds its pixels at full size, and
    // each drawn ahead adds one more.
    s_->resources.keepPictures(timeLeft);
    if (s_->windowPainter) s_->windowPainter->prepareAhead(timeLeft);
}

void SdlHost::keepPictures() { s_->resources.keepPictures(); }

bool SdlHost::hasSpareWork() const {
    return s_->resources.hasPicturesToKeep() || (s_->windowPainter && s_->windowPainter->hasWorkAhead());
}

void SdlHost::useRasterStorage(std::unique_ptr<RasterStorage> storage) {
    s_->resources.useRasterCache(
        std::make_unique<RasterCache>(std::move(storage), s_->log, RasterCache::kDefaultLimit, kSvgPixelOrder));
}
void SdlHost::useSvgHelpers(std::unique_ptr<SvgHelpers> helpers) { s_->resources.useSvgHelpers(std::move(helpers)); }
void SdlHost::holdFramesUntilWhole(bool hold) {
    s_->holdFrames = hold;
    if (s_->windowPainter) s_->windowPainter->waitForHelpers(hold);
}
bool SdlHost::framePresented() const { return s_->presented; }
void SdlHost::forgetPictures() {
    if (s_->windowPainter) s_->windowPainter->forgetSprites();
}

Audio& SdlHost::audio() { return *s_->audio; }

double SdlHost::seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - s_->started).count();
}

void SdlHost::waitForNextFrame(int framesPerSecond) {
    const double period = 1.0 / (framesPerSecond > 0 ? framesPerSecond : 60);
    double now = seconds();
    s_->nextFrame += period;
    // After a stall (a dialog, a debugger) start afresh instead of racing to catch up.
    if (s_->nextFrame < now - period) s_->nextFrame = now;
    // Pictures out of sight are drawn, and drawn ones written, only while a good part of
    // a frame is left before the next one.
    useSpareTime([this, period] { return seconds() < s_->nextFrame - period / 4; });
    now = seconds();
    if (s_->nextFrame > now) std::this_thread::sleep_for(std::chrono::duration<double>(s_->nextFrame - now));
}

void SdlHost::showErrorDialog(const std::string& title, const std::string& text) {
    if (!s_->window) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), s_->window.get());
}

void SdlHost::setClipboardText(const std::string& text) {
    if (!s_->window) return;
    if (SDL_SetClipboardText(text.c_str()) != 0) s_->log.error(std::string("host: clipboard: ") + SDL_GetError());
}

void SdlHost::openUrl(const std::string& address) {
    if (!s_->window) {
        s_->log.info("host: headless, not opening " + address);
        return;
    }
    if (SDL_OpenURL(address.c_str()) != 0) s_->log.error("host: cannot open " + address + ": " + SDL_GetError());
}

void SdlHost::setHandCursor(bool hand) {
    if (!s_->window || s_->handCursor == hand) return;
    s_->handCursor = hand;
    if (hand && !s_->hand) s_->hand.reset(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND));
    if (!hand && !s_->arrow) s_->arrow.reset(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW));
    if (SDL_Cursor* cursor = hand ? s_->hand.get() : s_->arrow.get()) SDL_SetCursor(cursor);
}

void SdlHost::reloadAssets() {
    // The painters first: what they hold points into the sprite files' list.
    if (s_->windowPainter) s_->windowPainter->forgetTextures();
    s_->offscreen.reset();
    s_->resources.forgetSpriteFiles();
    if (s_->audio) s_->audio->forgetSounds();
    s_->repaint = true;
}

void SdlHost::setTitle(const std::string& title) {
    if (s_->window) SDL_SetWindowTitle(s_->window.get(), title.c_str());
}

int SdlHost::width() const { return s_->width; }
int SdlHost::height() const { return s_->height; }

}  // namespace wr
