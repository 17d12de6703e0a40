#pragma once
// The browser's side of the game's services: the page's localStorage, its developer log,
// analytics as log lines, links in a new tab, the share sheet or clipboard, and the
// player's settings beside the saves. The calls into the page below are written in
// web_app.cpp, each wrapped so that a refusal of the browser (storage switched off, a
// blocked pop-up) comes back as an answer, never as an exception through the game.

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "base/json.h"
#include "engine/services.h"
#include "hosts/web/web_store.h"

extern "C" {
char* wr_js_storage_get(const char* key, int* status);
char* wr_js_storage_set(const char* key, const char* value);
void wr_js_storage_remove(const char* key);
void wr_js_log(int isError, const char* line);
void wr_js_open(const char* address);
int wr_js_online();
void wr_js_share(const char* text, const char* picture, const char* type);
}

namespace wr {

// Where the page puts the game's files in the file system.
constexpr const char* kPageAssets = "/assets";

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
    std::string assetFolder() const override { return kPageAssets; }
    // The page keeps a mark beside the asset folder until the game pack is written in; its
    // first look here is what shows the page's bar.
    bool assetsArriving() const override {
        std::error_code ec;
        return std::filesystem::exists(std::string(kPageAssets) + ".arriving", ec);
    }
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

// The player's settings (the sound switch, the language chosen in the menu), in
// localStorage beside the saves.
class PageSettings : public Settings {
public:
    PageSettings(KeyValueStorage& storage, Log& log) : storage_(storage), log_(log) {
        std::optional<std::string> value;
        std::string why;
        if (storage_.get(kKey, value, why) && value) sound_ = *value != "sound=off";
        value.reset();
        if (storage_.get(kLanguageKey, value, why) && value) language_ = languageFromCode(*value);
    }
    std::optional<Language> language() const override { return language_; }
    bool setLanguage(Language language) override {
        language_ = language;
        std::string why;
        if (storage_.set(kLanguageKey, languageCode(language), why)) return true;
        log_.error("settings: cannot keep the language in the browser's storage (" + why + ")");
        return false;
    }
    bool soundOn() const override { return sound_; }
    bool setSoundOn(bool on) override {
        sound_ = on;
        std::string why;
        if (storage_.set(kKey, on ? "sound=on" : "sound=off", why)) return true;
        log_.error("settings: cannot keep the sound switch in the browser's storage (" + why + ")");
        return false;
    }

private:
    static constexpr const char* kKey = "witchroom.settings";
    static constexpr const char* kLanguageKey = "witchroom.language";
    KeyValueStorage& storage_;
    Log& log_;
    bool sound_ = true;
    std::optional<Language> language_;
};

}  // namespace wr
