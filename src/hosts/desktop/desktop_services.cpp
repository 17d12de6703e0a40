#include "hosts/desktop/desktop_services.h"

#include <SDL.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cstdlib>
#include <iostream>
#include <system_error>

#include "base/json.h"
#include "base/utc_text.h"

namespace wr {

namespace {

namespace fs = std::filesystem;

bool makeFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec);
}

std::string withoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// "2026-12-23T01:45:00Z"
std::string utcTime() { return utcText("%Y-%m-%dT%H:%M:%SZ"); }

}  // namespace

fs::path userDataFolder() {
    if (char* pref = SDL_GetPrefPath("ThornbrookGames", "WitchRoom")) {
        const fs::path folder = withoutTrailingSeparator(pref);
        SDL_free(pref);
        if (makeFolder(folder)) return folder;
    }
    std::vector<fs::path> candidates;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) candidates.push_back(fs::path(xdg) / "witchroom");
    if (const char* home = std::getenv("HOME"); home && *home)
        candidates.push_back(fs::path(home) / ".local" / "share" / "witchroom");
    std::error_code ec;
    candidates.push_back(fs::temp_directory_path(ec) / "witchroom");
    for (const auto& folder : candidates)
        if (makeFolder(folder)) return folder;
    return candidates.back();
}

FileLog::FileLog(const fs::path& folder) : file_(folder / "log.txt", std::ios::app) {}

void FileLog::emit(bool isError, const std::string& line) {
    const char* prefix = isError ? "error: " : "";
    std::cerr << prefix << line << '\n';
    if (file_) file_ << prefix << line << '\n' << std::flush;
}

JsonlAnalytics::JsonlAnalytics(const fs::path& folder) : file_(folder / "analytics.jsonl") {}

void JsonlAnalytics::gameStart() { send("game_start", {}); }

void JsonlAnalytics::gameOver() { send("game_over", {}); }

void JsonlAnalytics::custom(const std::string& name, const std::map<std::string, std::string>& params) {
    send(name, params);
}

void JsonlAnalytics::send(const std::string& name, const std::map<std::string, std::string>& params) {
    remember(name);
    std::string line = "{\"time\":";
    json::appendString(line, utcTime());
    line += ",\"event\":";
    json::appendString(line, name);
    line += ",\"params\":{";
    bool first = true;
    for (const auto& [key, value] : params) {
        if (!first) line += ',';
        first = false;
        json::appendString(line, key);
        line += ':';
        json::appendString(line, value);
    }
    line += "}}\n";
    // Opened per event: events are rare, and a folder that appears later still gets them.
    std::ofstream out(file_, std::ios::app);
    out << line << std::flush;
}

DesktopSystem::DesktopSystem(std::string assetFolder, Opener opener)
    : assetFolder_(withoutTrailingSeparator(std::move(assetFolder))), opener_(std::move(opener)) {}

void DesktopSystem::openUrl(const std::string& address) {
    rememberUrl(address);
    if (opener_) opener_(address);
}

bool DesktopSystem::networkReachable() const {
    if (forced_ >= 0) return forced_ == 1;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool reachable = false;
    for (const ifaddrs* i = list; i && !reachable; i = i->ifa_next) {
        const unsigned flags = i->ifa_flags;
        const bool hasAddress = i->ifa_addr && (i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6);
        reachable = hasAddress && (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return reachable;
}

void DesktopSystem::setNetworkOverride(int forced) { forced_ = forced == 0 || forced == 1 ? forced : -1; }

DesktopShare::DesktopShare(Log& log, Clipboard clipboard) : log_(log), clipboard_(std::move(clipboard)) {}

void DesktopShare::share(const std::string& text, const std::string& link, const std::string& imagePath) {
    ShareAction action = buildShareAction(text, link, imagePath);
    // Quoted, so that a tab or a line break in the text keeps the log line one line.
    log_.info("share: text=" + json::quote(action.text) + " attachment=" + json::quote(action.attachment) +
              " type=" + action.contentType);
    if (clipboard_ && !action.text.empty()) clipboard_(action.text);
    shared_.push_back(std::move(action));
}

}  // namespace wr
