#pragma once
// Opening the game's own files so that none of them can hold the game up or lead a
// write out of its folder: a FIFO, a device or a folder planted at a file's name is
// refused instead of waited on, and a file written anew is always one made new, under a
// name nobody could have guessed and planted a link at. The save's checks, the settings,
// the log, the raster cache's entries and the scene files all open through here, in the
// desktop and the browser builds alike: standard library and POSIX only.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>

namespace wr {

// A file descriptor that closes itself.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) reset(std::exchange(other.fd_, -1));
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes it now, saying whether the last writes went through (NFS and some full
    // disks tell only here).
    bool close() {
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_ = -1;
};

// What stands at a name instead of a file, as a log line says it.
inline const char* kindOfFile(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a regular file";
}

inline std::string notAFile(mode_t mode) { return std::string("it is ") + kindOfFile(mode) + ", not a file"; }

struct OpenedFile {
    FileDescriptor fd;
    struct stat info {};
    int error = 0;    // errno when nothing was opened; ENOENT: nothing is there
    std::string why;  // for a log line when nothing was opened
    explicit operator bool() const { return bool(fd); }
    bool absent() const { return error == ENOENT; }
    bool notRegular() const { return error == kNotAFile; }

    static constexpr int kNotAFile = -1;  // error: something stands there, but no regular file
};

namespace safe_files_detail {

inline OpenedFile failed(int error, std::string why) {
    OpenedFile out;
    out.error = error;
    out.why = std::move(why);
    return out;
}

// Says what an open that failed ran into: a FIFO with no reader answers ENXIO to a
// write, a folder EISDIR, a link under O_NOFOLLOW ELOOP.
inline OpenedFile failedOpen(int folder, const char* path, int flags, int error) {
    struct stat info {};
    if ((error == ENXIO || error == EISDIR || error == ELOOP || error == EOPNOTSUPP) &&
        ::fstatat(folder, path, &info, (flags & O_NOFOLLOW) ? AT_SYMLINK_NOFOLLOW : 0) == 0 && !S_ISREG(info.st_mode))
        return failed(OpenedFile::kNotAFile, notAFile(info.st_mode));
    return failed(error, std::strerror(error));
}

inline bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace safe_files_detail

// Opens PATH (relative to the folder FOLDER names, or as it is) with FLAGS as a regular
// file, or not at all, and never waits: it is opened O_NONBLOCK, so that a FIFO with no
// writer or a device cannot hold the open, checked with fstat, and the flag cleared
// again. A FIFO, a folder, a device or a socket there is refused, and so is a link with
// O_NOFOLLOW among FLAGS.
inline OpenedFile openRegularFile(const std::filesystem::path& path, int flags, mode_t mode = 0644,
                                  int folder = AT_FDCWD) {
    const int fd = ::openat(folder, path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) return safe_files_detail::failedOpen(folder, path.c_str(), flags, errno);
    OpenedFile out;
    out.fd.reset(fd);
    if (::fstat(fd, &out.info) != 0) return safe_files_detail::failed(errno, std::strerror(errno));
    if (!S_ISREG(out.info.st_mode)) return safe_files_detail::failed(OpenedFile::kNotAFile, notAFile(out.info.st_mode));
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
        return safe_files_detail::failed(errno, std::strerror(errno));
    return out;
}

// What stands at PATH, looked at without following a link: nothing (ENOENT), a regular
// file, or the reason it is none.
inline std::optional<std::string> notARegularFileAt(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? std::nullopt : std::optional(std::strerror(errno));
    if (S_ISREG(info.st_mode)) return std::nullopt;
    return notAFile(info.st_mode);
}

// A new file in the folder FOLDER names, called STEM, a dot, twelve random letters and
// SUFFIX (NAME gets it), opened for writing. O_CREAT | O_EXCL | O_NOFOLLOW: neither a file
// that was there nor a link planted at the name is ever opened, and nobody can plant
// one at a name they cannot know beforehand.
inline OpenedFile createNewFile(int folder, const std::string& stem, const std::string& suffix, std::string& name,
                                mode_t mode = 0644) {
    static constexpr char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device random;
    int error = EEXIST;
    for (int attempt = 0; attempt < 16 && error == EEXIST; ++attempt) {
        name = stem + ".";
        for (int i = 0; i < 12; i += 6) {
            uint32_t bits = random();
            for (int j = 0; j < 6; ++j, bits /= 36) name += kLetters[bits % 36];
        }
        name += suffix;
        OpenedFile made = openRegularFile(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode, folder);
        if (made) return made;
        if (made.error != EEXIST) return made;
        error = made.error;
    }
    return safe_files_detail::failed(error, std::strerror(error));
}

// The time now, as finely as the clock tells it: a file system's own stamps are as
// coarse as a clock tick.
inline timespec preciseNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

// Sets the time PATH was last changed to now, on PATH itself even when it is a link: a
// link planted there never passes the stamp on to its target.
inline bool stampNow(const std::filesystem::path& path) {
    const timespec times[2] = {{0, UTIME_OMIT}, preciseNow()};
    return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Writes BYTES as NAME in FOLDER, whole or not at all: into a new file made as
// createNewFile makes one (STEM NAME, SUFFIX), renamed over NAME within the same folder,
// so that a kill leaves the old file or the new one. STAMP: its time set to now, finer
// than the file system's own. False with WHY, naming the file, when nothing was written.
inline bool replaceFileInFolder(const std::filesystem::path& folder, const std::string& name, std::string_view bytes,
                                const std::string& suffix, bool stamp, std::string& why) {
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) {
        why = "cannot write in " + folder.string() + ": " + std::strerror(errno);
        return false;
    }
    std::string temporary;
    OpenedFile made = createNewFile(dir.get(), name, suffix, temporary);
    if (!made) {
        why = "cannot write " + (folder / (name + ".*" + suffix)).string() + ": " + made.why;
        return false;
    }
    bool written = safe_files_detail::writeAll(made.fd.get(), bytes);
    int error = errno;
    if (written && stamp) {
        const timespec times[2] = {{0, UTIME_OMIT}, preciseNow()};
        ::futimens(made.fd.get(), times);
    }
    if (written && !made.fd.close()) {
        written = false;
        error = errno;
    }
    if (!written) {
        why = "cannot write " + (folder / temporary).string() + ": " + std::strerror(error);
        ::unlinkat(dir.get(), temporary.c_str(), 0);
        return false;
    }
    if (::renameat(dir.get(), temporary.c_str(), dir.get(), name.c_str()) != 0) {
        error = errno;
        struct stat there {};
        why = "cannot write " + (folder / name).string() + ": " +
              (::fstatat(dir.get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(there.st_mode)
                   ? notAFile(there.st_mode)
                   : std::string(std::strerror(error)));
        ::unlinkat(dir.get(), temporary.c_str(), 0);
        return false;
    }
    return true;
}

}  // namespace wr
