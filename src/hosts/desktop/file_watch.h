#pragma once
// The kernel's notifications of changed files (inotify) under a folder and all of its
// subfolders, read without blocking once a frame: no polling of the files themselves.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wr {

class FileWatcher {
public:
    // Null with WHY when the folder cannot be watched.
    static std::unique_ptr<FileWatcher> open(const std::filesystem::path& root, std::string& why);
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // The files written, moved in or removed since the last call (paths under the root).
    std::vector<std::filesystem::path> changes();

private:
    FileWatcher(int fd, std::filesystem::path root) : fd_(fd), root_(std::move(root)) {}
    void watch(const std::filesystem::path& folder);

    int fd_;
    std::filesystem::path root_;
    std::map<int, std::filesystem::path> folders_;
};

}  // namespace wr
