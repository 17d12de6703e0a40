/*
 * Implements the engine's service interfaces with plain members that a test can set beforehand and
 * read afterwards. MemoryHost owns one of each, and its services() hands out pointers to them, so
 * the game's calls land in these objects. The store keeps working values and saved values apart,
 * which lets a test tell what was written from what was made durable.
 */
#pragma once
// A complete do-nothing host for tests and the headless runner: an in-memory store,
// a log kept in memory, recorded analytics, addresses and shares, and silent audio.

#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/services.h"

namespace wr {

class MemoryLog : public Log {
public:
    bool echo = false;  // also write to stderr

protected:
    void emit(bool isError, const std::string& line) override {
        if (echo) std::cerr << (isError ? "error: " : "") << line << '\n';
    }
};

class MemoryStore : public ProgressStore {
public:
    // A missing key reads as 0, the same as a stored 0; all() tells the two apart.
    int32_t readInt(const std::string& key) const override {
        auto it = values_.find(key);
        return it == values_.end() ? 0 : it->second;
    }
    // Changes the working values only, and counts the write even when the value stays the same.
    void writeInt(const std::string& key, int32_t value) override {
        values_[key] = value;
        ++writes;
    }
    // Replaces the whole saved copy, so keys cleared since the last save vanish from it too.
    void save() override {
        saved_ = values_;
        ++saves;
    }
    // Leaves the saved copy and both counters alone. After writing 1, saving and clearing,
    // readInt() gives 0 while saved() still holds the 1, until the next save().
    void clearAll() override { values_.clear(); }
    std::map<std::string, int32_t> all() const override { return values_; }
    // What the last save made durable.
    const std::map<std::string, int32_t>& saved() const { return saved_; }
    int writes = 0;
    int saves = 0;

private:
    std::map<std::string, int32_t> values_;
    std::map<std::string, int32_t> saved_;
};

class MemoryAnalytics : public Analytics {
public:
    void gameStart() override { remember("game_start"); }
    void gameOver() override { remember("game_over"); }
    // Only the name is remembered; the parameters are dropped.
    void custom(const std::string& name, const std::map<std::string, std::string>&) override { remember(name); }
};

class MemorySystem : public System {
public:
    void openUrl(const std::string& address) override { rememberUrl(address); }
    bool networkReachable() const override { return reachable; }
    void setNetworkOverride(int forced) override {
        // 1 makes the network reachable, 0 or a number above 1 makes it unreachable. A negative
        // number changes nothing, so it does not bring back an earlier value.
        if (forced >= 0) reachable = forced == 1;
    }
    std::string assetFolder() const override { return folder; }
    bool assetsArriving() const override { return arriving; }
    bool reachable = true;
    std::string folder = "assets";
    bool arriving = false;
};

class MemoryShare : public ShareSheet {
public:
    void share(const std::string& text, const std::string& link, const std::string& imagePath) override {
        // Keeps the built action rather than the raw arguments, so a test sees the result of
        // buildShareAction().
        actions.push_back(buildShareAction(text, link, imagePath));
    }
    std::vector<ShareAction> actions;
};

class MemoryAudio : public Audio {
public:
    void playOneShot(const std::string& clip) override { remember(clip); }
    // The first name added turns the set into a strict list: with only "door" in it, "click" no
    // longer exists.
    bool hasSound(const std::string& name) const override { return known.empty() || known.count(name); }
    std::set<std::string> known;  // empty: every name exists
};

class MemorySettings : public Settings {
public:
    bool soundOn() const override { return sound; }
    bool setSoundOn(bool on) override {
        sound = on;
        // Reports success each time, so callers take the choice as kept, though it lasts only as
        // long as this object.
        return true;
    }
    std::optional<Language> language() const override { return chosen; }
    bool setLanguage(Language l) override {
        chosen = l;
        return true;
    }
    bool sound = true;
    std::optional<Language> chosen;
};

class MemorySprites : public SpriteCatalog {
public:
    bool hasSprite(const std::string& name) const override { return known.empty() || known.count(name); }
    std::set<std::string> known;  // empty: every name exists
};

// All of the above, wired into one Services.
struct MemoryHost {
    MemoryLog log;
    MemoryStore store;
    MemoryAnalytics analytics;
    MemorySystem system;
    MemoryShare share;
    MemoryAudio audio;
    MemorySprites sprites;
    MemorySettings settings;
    MainThreadQueue mainThread;
    // The pointers lead to this host's own members, so the host must outlive the Services it
    // returns and stay where it is. Fields not set here, such as ads and languages, keep the
    // defaults of Services.
    Services services() {
        Services s;
        s.log = &log;
        s.store = &store;
        s.analytics = &analytics;
        s.system = &system;
        s.share = &share;
        s.audio = &audio;
        s.sprites = &sprites;
        s.mainThread = &mainThread;
        s.settings = &settings;
        return s;
    }
};

}  // namespace wr
