#pragma once
// What the desktop and the browser share over SDL2: the window (a browser's canvas) and
// its events, the frame clock, sound, and screenshots; the scene painter it draws with is
// in sdl_painter.h. SDL itself stays inside the .cpp files so that nothing else in the
// game needs its headers.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/services.h"
#include "hosts/sdl/sdl_painter.h"
#include "scenefile/assets.h"

namespace wr {

class Session;
class SvgHelpers;

struct HostOptions {
    bool headless = false;  // no window, no audio device; screenshots still render
    int width = 540, height = 960;  // window (or virtual screen) size in pixels
    std::string fontPath;           // empty: the BIZ UD Gothic shipped with the system
    std::string title = "Witch Room";
    std::string rasterCache;  // the folder of pictures drawn once; empty: every start draws them
    // The window's renderer is made by openRenderer, not at once (the browser: its WebGL
    // context is a good part of a start, and the first frame's pictures can be begun first).
    bool rendererLater = false;
};

// A pointer is the mouse (its left button) or one finger on the screen.
enum class HostEventKind { PointerDown, PointerUp, PointerMove, Key, Quit, Background, Foreground, Resized };

struct HostEvent {
    HostEventKind kind;
    float x = 0, y = 0;       // PointerDown, PointerUp, PointerMove: screen pixel, origin top-left
    int width = 0, height = 0;  // Resized: the new screen size in pixels
    std::string key = {};       // Key: SDL's name of the key ("Escape", "AC Back", "Left")
    Engine::PointerId pointer = Engine::kMouse;  // the pointer's events: SDL's id of the finger
};

// The player's touch, pointer and keys in EVENT, sent to SESSION as every host sends them
// (a tap to whatever covers the game first). False for the events each host answers in
// its own way: quitting, the background, a new screen size.
bool sendInput(Session& session, const HostEvent& event);

// One-shot sounds through SDL_mixer. Each one-shot takes a free channel, so a second
// sound never cuts the first. Without a device (headless, or none could be opened)
// it stays silent and says so once in the log; it never fails the game.
class SdlAudio : public Audio {
public:
    SdlAudio(bool useDevice, const AssetCatalog& assets, Log& log);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void playOneShot(const std::string& clip) override;
    bool hasSound(const std::string& name) const override;
    bool silent() const;
    // Stops what plays and reads every sound from its file again when next played.
    void forgetSounds();

private:
    struct Mixer;
    std::unique_ptr<Mixer> mixer_;
    const AssetCatalog& assets_;
    Log& log_;
    std::string silentReason_;
    bool saidSilent_ = false;
    std::set<std::string> reported_;
};

// The languages the device's user prefers, first first, as SDL reads them (the
// environment's LANG and LANGUAGE on the desktop, navigator.languages in the browser):
// "ja_JP", "en-US" ... Empty where none is set.
std::vector<std::string> preferredLocales();

class SdlHost {
public:
    // Null with ERROR set when the display cannot be opened.
    static std::unique_ptr<SdlHost> create(const HostOptions& options, const AssetCatalog& assets, Log& log,
                                           std::string& error);
    ~SdlHost();
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Window events since the last call; headless: none.
    std::vector<HostEvent> poll();
    // Window only: draws and presents when the engine has something new to show.
    void present(Engine& engine);
    // Renders the current state into a PNG, in a window or headless.
    bool screenshot(Engine& engine, const std::string& pngPath, std::string& error);
    Audio& audio();
    double seconds() const;
    // Sleeps until the next frame is due; the time before it goes to drawing the pictures
    // out of sight ahead of need and writing those drawn lately into the raster cache.
    void waitForNextFrame(int framesPerSecond);
    // Writes the pictures drawn lately into the raster cache, then draws pictures out of
    // sight ahead of need, while TIMELEFT says a good part of the frame is left.
    void useSpareTime(const std::function<bool()>& timeLeft);
    // Whether the spare time has pictures left to draw ahead or to write into the raster cache.
    bool hasSpareWork() const;
    // Writes every picture drawn lately into the raster cache (headless: between frames).
    void keepPictures();
    // The raster cache's entries in STORAGE (the browser's storage) from now on.
    void useRasterStorage(std::unique_ptr<RasterStorage> storage);
    // The SVG pictures drawn ahead of need are drawn by HELPERS (the browser's workers).
    void useSvgHelpers(std::unique_ptr<SvgHelpers> helpers);
    // The renderer of a host made with rendererLater; false with ERROR when it cannot be made.
    bool openRenderer(std::string& error);
    // Has the renderer link the shader programs a frame draws with now (SdlPainter::linkPrograms):
    // called while the first frame's pictures are being drawn elsewhere, the links are done
    // before that frame is painted.
    void linkRendererPrograms();
    // The pictures ENGINE's next frame shows that are not drawn yet handed to the helpers, as
    // a held frame would: before the renderer is made.
    void askPicturesInView(Engine& engine);
    // Whether any picture is with the helpers, being drawn or waiting to be.
    bool picturesWithHelpers() const;
    // While HOLD, a frame is presented only once every picture in it is drawn, the helpers
    // drawing them side by side: the page's first frame.
    void holdFramesUntilWhole(bool hold);
    // Whether the last frame was presented (or needed no drawing).
    bool framePresented() const;
    // The window's painter forgets the sprites' pictures it drew (its texts it keeps).
    void forgetPictures();
    void showErrorDialog(const std::string& title, const std::string& text);
    void setClipboardText(const std::string& text);
    void openUrl(const std::string& address);
    // The mouse pointer as a hand (over something to tap) or the arrow.
    void setHandCursor(bool hand);
    int width() const;
    int height() const;
    // Sprites and sounds are read from their files again when next used.
    void reloadAssets();
    void setTitle(const std::string& title);

private:
    struct State;
    explicit SdlHost(std::unique_ptr<State> state);
    static bool makeRenderer(State& s, std::string& error);
    std::unique_ptr<State> s_;
};

}  // namespace wr
