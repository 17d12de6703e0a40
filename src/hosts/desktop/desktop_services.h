#pragma once
// The desktop's small services: the developer log file, analytics as JSON lines, the
// system (web addresses, network), the share sheet, and the user's data folder.
// In a window the app hands in the SDL calls (opening an address, the clipboard);
// headless they stay empty and nothing leaves the process.

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/safe_files.h"
#include "engine/services.h"

namespace wr {

// The folder for the save, the log and the analytics: created if missing. The last
// resort, $TMPDIR/witchroom, is a folder anyone could have made first: it is used only
// when it is the user's own and nobody else's to enter (made so if need be). Otherwise
// REFUSED says why in one line and the path is empty: the game then keeps everything in
// memory.
std::filesystem::path userDataFolder(std::string& refused);

// Each line goes to stderr and is appended to log.txt in the folder (none: stderr only).
// A log that cannot be written to disk still reaches stderr; anything but a file at
// log.txt (a FIFO, a folder, a link) is said so there once.
class FileLog : public Log {
public:
    explicit FileLog(const std::filesystem::path& folder);

protected:
    void emit(bool isError, const std::string& line) override;

private:
    FileDescriptor file_;
};

// One JSON object per line in analytics.jsonl:
//   {"time":"2026-12-23T01:45:00Z","event":"game_start","params":{}}
// No folder: the events are only remembered. Anything but a file at analytics.jsonl is
// said once in LOG.
class JsonlAnalytics : public Analytics {
public:
    JsonlAnalytics(const std::filesystem::path& folder, Log& log);
    void gameStart() override;
    void gameOver() override;
    void custom(const std::string& name, const std::map<std::string, std::string>& params = {}) override;
    const std::filesystem::path& file() const { return file_; }

private:
    void send(const std::string& name, const std::map<std::string, std::string>& params);
    std::filesystem::path file_;
    Log& log_;
    bool told_ = false;
};

class DesktopSystem : public System {
public:
    using Opener = std::function<void(const std::string& address)>;
    // No opener: addresses are only recorded, as a headless run must never launch a browser.
    explicit DesktopSystem(std::string assetFolder, Opener opener = {});
    void openUrl(const std::string& address) override;
    bool networkReachable() const override;
    void setNetworkOverride(int forced) override;  // -1 none, 0 offline, 1 online
    std::string assetFolder() const override { return assetFolder_; }

private:
    std::string assetFolder_;
    Opener opener_;
    int forced_ = -1;
};

// The desktop has no share chooser: the send action goes to the log, and in a window
// its text goes to the clipboard so that the player can paste it anywhere.
class DesktopShare : public ShareSheet {
public:
    using Clipboard = std::function<void(const std::string& text)>;
    explicit DesktopShare(Log& log, Clipboard clipboard = {});
    void share(const std::string& text, const std::string& link, const std::string& imagePath) override;
    const std::vector<ShareAction>& shared() const { return shared_; }

private:
    Log& log_;
    Clipboard clipboard_;
    std::vector<ShareAction> shared_;
};

}  // namespace wr
