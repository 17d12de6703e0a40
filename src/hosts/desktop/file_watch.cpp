/*
 * Turns inotify events into a list of changed paths for a folder tree. Opening adds one watch per
 * folder and records each watch descriptor with its path, because events carry only the descriptor
 * and a name relative to it. Each call to changes() drains the queue, rebuilds full paths from
 * that map, and keeps the map current as folders appear and vanish.
 */
#include "hosts/desktop/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace wr {

namespace {
// A file counts as changed once it is complete: written and closed, or moved into place
// (editors that save through a temporary file), or removed.
constexpr uint32_t kFileEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;
// The two extra events maintain the watches; neither alone is reported as a change.
constexpr uint32_t kFolderEvents = kFileEvents | IN_CREATE | IN_DELETE_SELF;
}  // namespace

std::unique_ptr<FileWatcher> FileWatcher::open(const std::filesystem::path& root, std::string& why) {
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) {
        why = root.string() + " is not a folder";
        return nullptr;
    }
    // Non-blocking is essential: changes() reads until nothing is left, and a blocking descriptor
    // would stall it there.
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        why = std::string("inotify: ") + std::strerror(errno);
        return nullptr;
    }
    // The watcher owns the descriptor from here, so the early return below closes it too.
    std::unique_ptr<FileWatcher> watcher(new FileWatcher(fd, root));
    watcher->watch(root);
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_directory(ec)) watcher->watch(it->path());
    if (watcher->folders_.empty()) {
        why = "inotify cannot watch " + root.string();
        return nullptr;
    }
    return watcher;
}

FileWatcher::~FileWatcher() { close(fd_); }

void FileWatcher::watch(const std::filesystem::path& folder) {
    const int wd = inotify_add_watch(fd_, folder.c_str(), kFolderEvents);
    // Watching a folder again yields the same descriptor, so a repeat only refreshes its path.
    if (wd >= 0) folders_[wd] = folder;
}

std::vector<std::filesystem::path> FileWatcher::changes() {
    std::vector<std::filesystem::path> changed;
    alignas(inotify_event) char buffer[16384];
    while (true) {
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            // Advances before any continue can skip it. A 16-byte header with len 16 moves on by
            // 32.
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            auto folder = folders_.find(e->wd);
            if (folder == folders_.end()) continue;
            // The kernel has dropped this watch, so its entry goes too.
            if (e->mask & IN_IGNORED) {
                folders_.erase(folder);
                continue;
            }
            const std::filesystem::path path = e->len ? folder->second / e->name : folder->second;
            if ((e->mask & IN_CREATE) && (e->mask & IN_ISDIR)) {
                // A new folder: watched from now on, with what was made in it before the
                // watch was in place (a whole tree copied in at once).
                watch(path);
                std::error_code ec;
                for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
                     !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
                    if (it->is_directory(ec))
                        watch(it->path());
                    else
                        changed.push_back(it->path());
                }
                continue;
            }
            // Removals count as well, so a returned path may no longer exist.
            if (e->mask & kFileEvents) changed.push_back(path);
        }
    }
    return changed;
}

}  // namespace wr
