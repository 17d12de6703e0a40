/*
 * Provides the game's desktop services on top of POSIX calls and SDL. The folder found by
 * userDataFolder is handed to the log and the analytics, which append whole lines to files inside
 * it; an empty path turns both files off without stopping either service. The analytics and the
 * share action report through a Log they hold by reference, so that log has to outlive them. The
 * network check reads the machine's interfaces unless an override is set.
 */
#include "hosts/desktop/desktop_services.h"

#include <SDL.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <system_error>

#include "base/json.h"
#include "base/utc_text.h"

namespace wr {

namespace {

namespace fs = std::filesystem;

// create_directories returns false for a folder that already exists, so success is judged by
// whether a folder is there afterwards.
bool makeFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec);
}

// FOLDER under the shared temporary folder, where another user may have made it first,
// open to all, to have the game (root's, say) write where they can plant links. Used
// only when it is a folder (not a link to one) of this user's that nobody else can
// enter; one of ours left open is closed to others.
bool privateFolder(const fs::path& folder, std::string& why) {
    // EEXIST is no failure, since an earlier run may have left the folder; the checks below decide
    // whether it can be used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        why = "cannot make " + folder.string() + ": " + std::strerror(errno);
        return false;
    }
    // Owner, mode and fchmod all go through this one descriptor, so they concern the same folder
    // even if the path is changed meanwhile. O_NOFOLLOW refuses a link in the last part of the
    // path.
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!dir || ::fstat(dir.get(), &info) != 0) {
        // Saved first, because the lstat and the string building below may overwrite errno.
        const int error = errno;
        struct stat there {};
        why = folder.string() + " cannot be used (" +
              ((error == ELOOP || error == ENOTDIR) && ::lstat(folder.c_str(), &there) == 0
                   ? std::string("it is ") + kindOfFile(there.st_mode) + ", not a folder"
                   : std::string(std::strerror(error))) +
              ")";
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        why = folder.string() + " belongs to another user (uid " + std::to_string(info.st_uid) + ")";
        return false;
    }
    // 077 covers the group's and others' permission bits: 0755 leaves 055 and is narrowed to 0700,
    // while 0700 leaves 0 and is not touched.
    if ((info.st_mode & 077) != 0 && ::fchmod(dir.get(), 0700) != 0) {
        why = folder.string() + " is open to other users and cannot be closed: " + std::strerror(errno);
        return false;
    }
    return true;
}

// "/a/b//" becomes "/a/b"; a lone "/" stays, since the loop stops at one character.
std::string withoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// "2026-12-23T01:45:00Z"
std::string utcTime() { return utcText("%Y-%m-%dT%H:%M:%SZ"); }

}  // namespace

// Tries SDL's folder, then XDG_DATA_HOME, then HOME, and takes the first that exists or can be
// made. Only the shared temporary folder goes through the ownership check, and only its failure
// fills refused.
fs::path userDataFolder(std::string& refused) {
    refused.clear();
    if (char* pref = SDL_GetPrefPath("ThornbrookGames", "WitchRoom")) {
        const fs::path folder = withoutTrailingSeparator(pref);
        SDL_free(pref);
        if (makeFolder(folder)) return folder;
    }
    // An unset or empty variable adds no candidate, as an empty one would otherwise give a path
    // relative to the current folder.
    std::vector<fs::path> candidates;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) candidates.push_back(fs::path(xdg) / "witchroom");
    if (const char* home = std::getenv("HOME"); home && *home)
        candidates.push_back(fs::path(home) / ".local" / "share" / "witchroom");
    for (const auto& folder : candidates)
        if (makeFolder(folder)) return folder;
    std::error_code ec;
    const fs::path shared = fs::temp_directory_path(ec) / "witchroom";
    std::string why;
    if (privateFolder(shared, why)) return shared;
    refused = "data folder: " + why + "; it is not used, and the progress, the settings and the log are kept in "
              "memory for this run only";
    return {};
}

// With an empty folder file_ stays unset, and emit then writes to stderr alone.
FileLog::FileLog(const fs::path& folder) {
    if (folder.empty()) return;
    // Appended to, never made through a link, and never waited on.
    OpenedFile opened = openRegularFile(folder / "log.txt", O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW);
    file_ = std::move(opened.fd);
    if (opened.notRegular())
        error("log: cannot write " + (folder / "log.txt").string() + " (" + opened.why +
              "); the log goes to stderr only");
}

void FileLog::emit(bool isError, const std::string& line) {
    const char* prefix = isError ? "error: " : "";
    std::cerr << prefix << line << '\n';
    if (file_) {
        // One write a line: two games appending to one log never cut into each other's lines.
        const std::string text = prefix + line + '\n';
        // A failed write drops the descriptor, so later lines go to stderr without trying the file
        // again.
        if (::write(file_.get(), text.data(), text.size()) < 0) file_.reset();
    }
}

JsonlAnalytics::JsonlAnalytics(const fs::path& folder, Log& log)
    : file_(folder.empty() ? fs::path() : folder / "analytics.jsonl"), log_(log) {}

void JsonlAnalytics::gameStart() { send("game_start", {}); }

void JsonlAnalytics::gameOver() { send("game_over", {}); }

void JsonlAnalytics::custom(const std::string& name, const std::map<std::string, std::string>& params) {
    send(name, params);
}

void JsonlAnalytics::send(const std::string& name, const std::map<std::string, std::string>& params) {
    // Done before any file work, so an event is remembered even when no file is set or the write
    // fails.
    remember(name);
    std::string line = "{\"time\":";
    json::appendString(line, utcTime());
    line += ",\"event\":";
    json::appendString(line, name);
    line += ",\"params\":{";
    // The comma goes before every pair but the first, so an empty map gives "params":{}.
    bool first = true;
    for (const auto& [key, value] : params) {
        if (!first) line += ',';
        first = false;
        json::appendString(line, key);
        line += ':';
        json::appendString(line, value);
    }
    line += "}}\n";
    if (file_.empty()) return;
    // Opened per event: events are rare, and a folder that appears later still gets them.
    OpenedFile out = openRegularFile(file_, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW);
    if (out) {
        if (::write(out.fd.get(), line.data(), line.size()) < 0) return;
    } else if (out.notRegular() && !told_) {
        // Set before the error is logged, so a path that stays unusable is reported once and not
        // at each event.
        told_ = true;
        log_.error("analytics: cannot write " + file_.string() + " (" + out.why + "); events are not kept");
    }
}

DesktopSystem::DesktopSystem(std::string assetFolder, Opener opener)
    : assetFolder_(withoutTrailingSeparator(std::move(assetFolder))), opener_(std::move(opener)) {}

void DesktopSystem::openUrl(const std::string& address) {
    rememberUrl(address);
    if (opener_) opener_(address);
}

// Tells whether an interface could carry traffic, not whether a server answers. A failed interface
// query counts as offline.
bool DesktopSystem::networkReachable() const {
    if (forced_ >= 0) return forced_ == 1;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool reachable = false;
    for (const ifaddrs* i = list; i && !reachable; i = i->ifa_next) {
        const unsigned flags = i->ifa_flags;
        const bool hasAddress = i->ifa_addr && (i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6);
        // Loopback is left out because it is normally up even with no network; IFF_RUNNING also
        // rules out an interface that is enabled but has no link.
        reachable = hasAddress && (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return reachable;
}

// Values other than 0 and 1 become -1, which hands the answer back to the interface check: 7 is
// stored as -1.
void DesktopSystem::setNetworkOverride(int forced) { forced_ = forced == 0 || forced == 1 ? forced : -1; }

DesktopShare::DesktopShare(Log& log, Clipboard clipboard) : log_(log), clipboard_(std::move(clipboard)) {}

void DesktopShare::share(const std::string& text, const std::string& link, const std::string& imagePath) {
    ShareAction action = buildShareAction(text, link, imagePath);
    // Quoted, so that a tab or a line break in the text keeps the log line one line.
    log_.info("share: text=" + json::quote(action.text) + " attachment=" + json::quote(action.attachment) +
              " type=" + action.contentType);
    // An action without text leaves the clipboard as it was.
    if (clipboard_ && !action.text.empty()) clipboard_(action.text);
    // Moved last, since the log line and the clipboard above still read the action.
    shared_.push_back(std::move(action));
}

}  // namespace wr
