#pragma once
// The desktop host: the window, drawing, text, sprites, sound, input and screenshots,
// all over SDL2. SDL itself stays inside the sdl_*.cpp files so that nothing else in
// the game needs its headers.

#include <cstdint>
#include <functional>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/engine.h"
#include "platform/services.h"

namespace wr {

struct HostOptions {
    bool headless = false;  // no window, no audio device; screenshots still render
    int width = 540, height = 960;  // window (or virtual screen) size in pixels
    std::string fontPath;           // empty: the BIZ UD Gothic shipped with the system
    std::string title = "Witch Room";
};

enum class HostEventKind { Tap, Quit, Background, Foreground, Resized };

struct HostEvent {
    HostEventKind kind;
    float x = 0, y = 0;       // Tap: screen pixel, origin top-left
    int width = 0, height = 0;  // Resized: the new screen size in pixels
};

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
    void waitForNextFrame(int framesPerSecond);
    void showErrorDialog(const std::string& title, const std::string& text);
    void setClipboardText(const std::string& text);
    void openUrl(const std::string& address);
    int width() const;
    int height() const;
    // Sprites and sounds are read from their files again when next used.
    void reloadAssets();
    void setTitle(const std::string& title);

private:
    struct State;
    explicit SdlHost(std::unique_ptr<State> state);
    std::unique_ptr<State> s_;
};

// Breaks TEXT into the lines drawn in a box MAXWIDTH pixels wide; MEASURE gives the
// pixel width of a run of text. Lines break at "\n", between Japanese characters and
// at the spaces of Latin runs; a word too long for a line breaks between characters.
// The closing marks 。、」）！？ never start a line: the character before them comes
// down with them. MAXWIDTH 0 or less: break at "\n" only.
using TextMeasure = std::function<int(const std::string&)>;
std::vector<std::string> wrapText(const std::string& text, int maxWidth, const TextMeasure& measure);

// A picture read back from a PNG, for the tests and tools that check screenshots.
struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};
struct PixelImage {
    int width = 0, height = 0;
    std::vector<Rgba> pixels;  // row by row from the top-left
    Rgba at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};
bool readPng(const std::string& path, PixelImage& image, std::string& error);

// An SVG's own size as the host learns it at start-up, from its <svg> tag alone (nothing
// for forms it does not follow), and as SDL_image gives it by drawing the picture.
// The two must agree for every sprite we ship, or pictures would be drawn at the wrong size.
std::optional<std::pair<int, int>> svgSizeFromTag(const std::filesystem::path& file);
std::optional<std::pair<int, int>> svgSizeDrawn(const std::filesystem::path& file);

}  // namespace wr
