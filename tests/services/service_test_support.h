/*
 * Gives each test a unique temporary folder that lasts as long as its object, helpers that move
 * whole files as raw bytes, and a log that collects error lines for the test to count.
 */
#pragma once
// What the service tests share: a scratch folder of their own and a log that keeps
// the error level apart.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "engine/services.h"

namespace wr::testing {

struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "wr-services-XXXXXX").string();
        // mkdtemp fills in the X's in place and creates the folder; on failure path stays empty.
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~ScratchFolder() {
        // The error_code overload reports a failed removal without throwing from the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // A copy would delete the folder while the other object still uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
};

class RecordingLog : public Log {
public:
    std::vector<std::string> errors;

protected:
    void emit(bool isError, const std::string& line) override {
        if (isError) errors.push_back(line);
    }
};

// A file that cannot be opened reads as an empty string.
inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace wr::testing
