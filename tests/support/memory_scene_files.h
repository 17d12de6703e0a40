#pragma once
// A folder of scene files held in memory, for the loader's tests and the fuzzer: files by
// path, and folder links that lead to another folder of the same tree.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "scenefile/scene_loader.h"

namespace wr::testing {

class MemorySceneFiles : public SceneFiles {
public:
    void add(const std::filesystem::path& path, std::string contents) {
        files_[path.lexically_normal()] = std::move(contents);
    }
    // The folder FROM leads to the folder TO, as a symbolic link would.
    void link(const std::filesystem::path& from, const std::filesystem::path& to) {
        links_[from.lexically_normal()] = to.lexically_normal();
    }
    void clear() {
        files_.clear();
        links_.clear();
    }

    std::optional<std::filesystem::path> realPath(const std::filesystem::path& path) const override {
        std::filesystem::path real = resolve(path);
        if (files_.count(real) || isFolder(real)) return real;
        return std::nullopt;
    }
    bool read(const std::filesystem::path& path, size_t limit, std::string& contents) const override {
        auto it = files_.find(resolve(path));
        if (it == files_.end()) return false;
        contents = it->second.substr(0, limit);
        return true;
    }

private:
    // The path with every link on its way followed; a link is followed at most a few
    // hundred times, as a file system gives up on a loop of links.
    std::filesystem::path resolve(const std::filesystem::path& path) const {
        std::filesystem::path done;
        int hops = 0;
        for (const auto& part : path.lexically_normal()) {
            done = (done / part).lexically_normal();
            for (auto it = links_.find(done); it != links_.end() && hops < 256; it = links_.find(done), ++hops)
                done = it->second;
        }
        return done;
    }
    bool isFolder(const std::filesystem::path& path) const {
        for (const auto& [file, contents] : files_) {
            const auto relative = file.lexically_relative(path);
            if (!relative.empty() && *relative.begin() != "..") return true;
        }
        return false;
    }

    std::map<std::filesystem::path, std::string> files_;
    std::map<std::filesystem::path, std::filesystem::path> links_;
};

}  // namespace wr::testing
