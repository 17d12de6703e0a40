#pragma once
// A whole file's bytes, read for the painter's sprite files, the scene check's sprites and
// the raster cache's entries.

#include <filesystem>
#include <optional>
#include <string>

#include "base/safe_files.h"

namespace wr {

// The rest of what FD reads; nothing (errno saying why) when a read fails part way.
// EXPECTED bytes, the size the file says it has, are read straight into the result; a
// file that turns out longer is read on in pieces. A raster cache entry of a few hundred
// kilobytes was otherwise grown and copied four times over.
inline std::optional<std::string> readAll(int fd, size_t expected = 0) {
    std::string bytes(expected, '\0');
    size_t have = 0;
    while (have < expected) {
        const ssize_t got = ::read(fd, bytes.data() + have, expected - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) {
            bytes.resize(have);
            return bytes;
        }
        have += static_cast<size_t>(got);
    }
    char buffer[1 << 16];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) return bytes;
        bytes.append(buffer, static_cast<size_t>(got));
    }
}

// Nothing when the file cannot be opened, is no regular file (a FIFO there is never waited
// on) or a read fails part way. FOLLOW false: a link at PATH is refused too.
inline std::optional<std::string> readWholeFile(const std::filesystem::path& path, bool follow = true) {
    const OpenedFile file = openRegularFile(path, O_RDONLY | (follow ? 0 : O_NOFOLLOW));
    if (!file) return std::nullopt;
    return readAll(file.fd.get(), file.info.st_size > 0 ? static_cast<size_t>(file.info.st_size) : 0);
}

}  // namespace wr
