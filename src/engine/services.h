#pragma once
// The host as game code sees it: every service the game reaches goes through one of
// these interfaces. Their backends live in the hosts' .cpp files (hosts/desktop/ and
// hosts/web/); tests use the in-memory ones from sim/memory_services.h.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/types.h"
#include "base/utf8.h"
#include "engine/translation.h"

namespace wr {

// What a service has done lately, for scripts, the dump and tests. A session of any
// length keeps it small: once it holds 2 x kKeep entries the older half goes, so the last
// kKeep at least are always there. dropped() counts what went, which keeps a position in
// the whole history a position: dropped() + index.
class Recent {
public:
    static constexpr size_t kKeep = 4096;
    void add(std::string entry) {
        if (entries_.size() >= 2 * kKeep) {
            entries_.erase(entries_.begin(), entries_.begin() + kKeep);
            dropped_ += kKeep;
        }
        entries_.push_back(std::move(entry));
    }
    const std::vector<std::string>& entries() const { return entries_; }
    size_t dropped() const { return dropped_; }
    // Lets go of everything kept so far; positions in the whole history stay positions.
    void clear() {
        dropped_ += entries_.size();
        entries_.clear();
    }

private:
    std::vector<std::string> entries_;
    size_t dropped_ = 0;
};

// Developer log: never shown to the player.
class Log {
public:
    // The longest line kept or emitted, in bytes, before the note of what was cut: a
    // damaged file quoted whole would make a line of hundreds of megabytes.
    static constexpr size_t kLineBytes = 4096;
    virtual ~Log() = default;
    void info(const std::string& line) { write(false, line); }
    void error(const std::string& line) { write(true, line); }
    // The latest lines (Recent): every line still goes to emit().
    const std::vector<std::string>& lines() const { return lines_.entries(); }
    size_t droppedLines() const { return lines_.dropped(); }
    // Drops the lines kept so far (a long headless run that reads them as it goes).
    void forgetLines() { lines_.clear(); }

protected:
    virtual void emit(bool isError, const std::string& line) = 0;

private:
    void write(bool isError, const std::string& line) {
        // Every log writes through here, so no backend can keep or print a longer line.
        const std::string cut = line.size() > kLineBytes ? utf8::cutLong(line, kLineBytes) : std::string();
        const std::string& kept = cut.empty() ? line : cut;
        lines_.add(kept);
        emit(isError, kept);
    }
    Recent lines_;
};

// The persistent store of named 32-bit integers. An absent key reads 0.
// Writes collect in memory; save() makes all of them durable at once.
class ProgressStore {
public:
    virtual ~ProgressStore() = default;
    virtual int32_t readInt(const std::string& key) const = 0;
    virtual void writeInt(const std::string& key, int32_t value) = 0;
    virtual void save() = 0;
    virtual void clearAll() = 0;
    // Every key and value, for the dump and the tests.
    virtual std::map<std::string, int32_t> all() const = 0;
};

class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void gameStart() = 0;
    virtual void gameOver() = 0;
    virtual void custom(const std::string& name, const std::map<std::string, std::string>& params = {}) = 0;
    // The latest events' names (Recent).
    const std::vector<std::string>& sent() const { return sent_.entries(); }

protected:
    void remember(const std::string& name) { sent_.add(name); }

private:
    Recent sent_;
};

// Opening web addresses, the network's reachability, the share sheet, the clipboard.
class System {
public:
    virtual ~System() = default;
    virtual void openUrl(const std::string& address) = 0;
    virtual bool networkReachable() const = 0;
    virtual void setNetworkOverride(int forced) { (void)forced; }  // -1 none, 0 offline, 1 online
    // The read-only asset folder, without a trailing separator.
    virtual std::string assetFolder() const = 0;
    // Whether some of the game's files are still on their way (the browser streams them in
    // behind the title); a desktop has them all from the start.
    virtual bool assetsArriving() const { return false; }
    // The latest addresses opened (Recent).
    const std::vector<std::string>& openedUrls() const { return urls_.entries(); }

protected:
    void rememberUrl(const std::string& address) { urls_.add(address); }

private:
    Recent urls_;
};

// What the share sheet is asked to send.
struct ShareAction {
    std::string text;        // empty: no text attached
    std::string attachment;  // empty: no file attached
    std::string contentType;
    friend bool operator==(const ShareAction&, const ShareAction&) = default;
};

// Builds the send action from the share's three arguments, as every backend must.
ShareAction buildShareAction(const std::string& text, const std::string& link, const std::string& imagePath);

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual void share(const std::string& text, const std::string& link, const std::string& imagePath) = 0;
};

// One-shot sound playback. Missing device: silence.
class Audio {
public:
    virtual ~Audio() = default;
    virtual void playOneShot(const std::string& clip) = 0;
    virtual bool hasSound(const std::string& name) const = 0;
    // The latest clips played (Recent).
    const std::vector<std::string>& played() const { return played_.entries(); }
    // Every sound off (the player's switch, --mute): one-shots are still asked for and
    // listed in played(), but nobody hears them.
    void setMuted(bool muted) { muted_ = muted; }
    bool muted() const { return muted_; }

protected:
    void remember(const std::string& clip) { played_.add(clip); }

private:
    Recent played_;
    bool muted_ = false;
};

// The player's own settings. They live apart from the progress store, so that a
// restart or a wipe of the progress never touches them.
class Settings {
public:
    virtual ~Settings() = default;
    virtual bool soundOn() const = 0;
    // Durable at once, like a progress write and its save. False when it could not be
    // kept (the host's log says why): the choice then holds for this run only.
    virtual bool setSoundOn(bool on) = 0;
    // The language the player chose in the menu; nothing until they choose one (the
    // device's languages decide meanwhile). Kept as the sound is.
    virtual std::optional<Language> language() const = 0;
    virtual bool setLanguage(Language language) = 0;
};

// The language the game speaks: set by the app at start, changed from the menu.
class Languages {
public:
    virtual ~Languages() = default;
    virtual const Translation& current() const = 0;
    // Speaks LANGUAGE from now on: the choice is kept in the settings and the scene on
    // screen is built again in it (its restore replays the save, so nothing moves).
    virtual void choose(Language language) = 0;
};

// Which sprite names exist. The renderer draws them; the core only needs the names.
class SpriteCatalog {
public:
    virtual ~SpriteCatalog() = default;
    virtual bool hasSprite(const std::string& name) const = 0;
};

// Work that another thread (an ad SDK's worker, say) hands to the main thread.
// The engine drains it once per frame, before components update. A producer that posts
// at any moment of a frame seals the queue at the frame's start: the drain then runs
// what came before the seal, and what arrives after it, however early in the frame,
// waits for the next drain, so that when work runs never depends on thread timing.
// A queue nobody seals drains everything.
class MainThreadQueue {
public:
    void post(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(work));
    }
    void seal() {
        std::lock_guard lock(mutex_);
        sealed_ = pending_.size();
    }
    void drain() {
        std::vector<std::function<void()>> now;
        {
            std::lock_guard lock(mutex_);
            const size_t n = sealed_ ? std::min(*sealed_, pending_.size()) : pending_.size();
            now.assign(std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.begin() + long(n)));
            pending_.erase(pending_.begin(), pending_.begin() + long(n));
            if (sealed_) sealed_ = 0;
        }
        for (auto& work : now) work();
    }

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    std::optional<size_t> sealed_;
};

class Ads;  // engine/ads.h

// Screen size in pixels and the safe area (origin lower-left), as the game sees them.
struct ScreenInfo {
    int width = 540;
    int height = 960;
    Rect safeArea{0, 0, 540, 960};
};

// Everything the engine hands to components. Not owned here.
struct Services {
    Log* log = nullptr;
    ProgressStore* store = nullptr;
    Analytics* analytics = nullptr;
    System* system = nullptr;
    ShareSheet* share = nullptr;
    Audio* audio = nullptr;
    SpriteCatalog* sprites = nullptr;
    Ads* ads = nullptr;
    MainThreadQueue* mainThread = nullptr;
    Settings* settings = nullptr;
    Languages* languages = nullptr;  // none: everything in Japanese
};

// A text of the code (written in Japanese, marked playerText) in the language SERVICES speak.
inline std::string spoken(const Services& services, const char* japanese) {
    return services.languages ? services.languages->current()(japanese) : std::string(japanese);
}

}  // namespace wr
