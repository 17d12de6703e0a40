#pragma once
// A whole file's bytes, read for the painter's sprite files, the scene check's sprites and
// the raster cache's entries.

#include <filesystem>
#include <optional>
#include <string>

#include "base/safe_files.h"

namespace wr {

// The rest of what FD reads; nothing (errno saying why) when a read fails part way.
inline std::optional<std::string> readAll(int fd) {
    std::string bytes;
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
    return readAll(file.fd.get());
}

}  // namespace wr
