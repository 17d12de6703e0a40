#pragma once
// A whole file's bytes, read for the painter's sprite files and the raster cache's entries.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace wr {

// Nothing when the file cannot be opened or a read fails part way.
inline std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string bytes;
    char buffer[1 << 16];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return bytes;
}

}  // namespace wr
