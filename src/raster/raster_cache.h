#pragma once
// Pictures drawn once: the pixels of each sprite as rasterised at one size, kept between
// runs so that a later start reads them instead of drawing the SVG again.
//
// An entry is keyed by the picture file's content (a hash and its length, never its
// time stamp) and the size in pixels, and holds the pixels LZ4-compressed behind a small
// header with a checksum. Entries are written after the frame that needed them (by
// `writePending`, from the host's idle time), the least recently used go first beyond
// the bound, and an entry that cannot be trusted is dropped, said once in the log, and
// the picture drawn again. Where the storage refuses to keep anything the cache simply
// keeps nothing: it never fails the game.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services.h"

namespace wr {

// Where the cache's entries live: a folder on the desktop, the browser's storage in a
// web build. Names are plain file names ([0-9a-z.-]).
class RasterStorage {
public:
    struct Entry {
        std::string name;
        uint64_t bytes = 0;
        int64_t lastUsed = 0;  // any clock, larger is later
        std::string notAFile;  // what stands at the name instead of an entry's file, if anything does
    };
    virtual ~RasterStorage() = default;
    // Every entry there, in any order; empty when the storage cannot be read.
    virtual std::vector<Entry> list() = 0;
    virtual std::optional<std::string> read(const std::string& name) = 0;
    // False with ERROR when nothing could be kept (a full disk, a read-only folder).
    virtual bool write(const std::string& name, std::string_view bytes, std::string& error) = 0;
    virtual void remove(const std::string& name) = 0;
    // The entry NAME was used just now.
    virtual void touch(const std::string& name) = 0;
};

// Entries as files in one folder, made when the first entry is written.
class FolderRasterStorage : public RasterStorage {
public:
    explicit FolderRasterStorage(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::vector<Entry> list() override;
    std::optional<std::string> read(const std::string& name) override;
    bool write(const std::string& name, std::string_view bytes, std::string& error) override;
    void remove(const std::string& name) override;
    void touch(const std::string& name) override;

private:
    std::filesystem::path folder_;
};

// A picture's identity: its file's content and the size it is drawn at.
struct RasterKey {
    uint64_t contentHash = 0;
    uint64_t contentBytes = 0;
    int width = 0, height = 0;
    friend bool operator==(const RasterKey&, const RasterKey&) = default;
};

// A 64-bit hash of BYTES, for content keys and the entries' checksums (not cryptographic).
uint64_t rasterHash(std::string_view bytes);

class RasterCache {
public:
    static constexpr uint64_t kDefaultLimit = 64ull << 20;
    // Pixels put and not yet written are held at full size: past this many bytes waiting, a
    // picture put is not kept this time (it is put again the next time it is drawn). One
    // picture is always taken, however large.
    static constexpr uint64_t kWaitingLimit = 16ull << 20;
    static constexpr uint32_t kVersion = 2;
    // The pixels are packed in pieces of this many bytes, each its own LZ4 block, so that
    // writePending can stop between two of them: a large picture packed in one go takes
    // longer than a frame.
    static constexpr size_t kPieceBytes = 256u << 10;

    // ORDER names the pixels' byte order where it is not the plain one (the desktop's
    // ARGB): it is part of every entry's name (NAME.ORDER.px), so that a picture put in one
    // order is never read as another; the plain entries found at the start are dropped.
    RasterCache(std::unique_ptr<RasterStorage> storage, Log& log, uint64_t limitBytes = kDefaultLimit,
                std::string order = {});

    // Fills PIXELS (width x height x 4 bytes, rows top to bottom, as they were put) from
    // the entry of KEY. False on a miss, and when the entry was damaged, truncated or of
    // another version: then it is dropped and the log says so.
    bool read(const RasterKey& key, void* pixels, size_t bytes);
    // Keeps a copy of PIXELS for KEY, written by the next writePending and read from
    // memory until then; not when kWaitingLimit bytes are already waiting.
    void put(const RasterKey& key, const void* pixels, size_t bytes);
    // The same for a small picture that comes with a frame (a text): kept beside those
    // counted against kWaitingLimit, so that it never takes the room of a large one drawn
    // ahead of need, whose place the painter holds in its queue while it waits for room.
    void putBeside(const RasterKey& key, const void* pixels, size_t bytes);

    bool hasPending() const { return !pending_.empty() || !touched_.empty(); }
    // Whether KEY's picture is here, written or waiting to be.
    bool holds(const RasterKey& key) const;
    // The key of a picture here for CONTENTHASH and CONTENTBYTES at whatever size it was
    // put, for one whose size comes out of drawing it (a text): asked before it is drawn.
    std::optional<RasterKey> heldAtAnySize(uint64_t contentHash, uint64_t contentBytes) const;
    // Whether a picture of BYTES put now would be kept.
    bool takes(size_t bytes) const;
    // Writes what was put and marks what was read, while TIMELEFT says there is time
    // (checked before each piece of an entry; null: all of it).
    void writePending(const std::function<bool()>& timeLeft = {});

    // Bytes the entries take, as the cache counts them.
    uint64_t bytes() const { return total_; }
    static std::string entryName(const RasterKey& key, std::string_view order = {});

private:
    struct Known {
        uint64_t bytes = 0;
        int64_t lastUsed = 0;
    };
    struct Pending {
        RasterKey key;
        std::string name;
        std::vector<unsigned char> pixels;
        std::string entry;  // the header's room and the pieces packed so far
        size_t packed = 0;  // bytes of PIXELS in them
        bool counted = true;  // against kWaitingLimit
    };
    void wait(const RasterKey& key, const void* pixels, size_t bytes, bool counted);
    // Whether the entry NAME is here, written or waiting to be.
    bool holds(const std::string& name) const;
    void drop(const std::string& name, const std::string& why);
    void makeRoomFor(uint64_t bytes);
    // NAME is an entry of BYTES, used just now.
    void remember(const std::string& name, uint64_t bytes);
    void forget(std::map<std::string, Known>::iterator entry);

    std::unique_ptr<RasterStorage> storage_;
    Log& log_;
    uint64_t limit_;
    std::string order_;
    std::map<std::string, Known> known_;
    // The same entries from the least recently used on, so that making room takes the
    // oldest at once: a search through all of them for each one let a start on a large
    // folder take seconds.
    std::map<int64_t, std::map<std::string, Known>::iterator> byAge_;
    uint64_t total_ = 0;
    int64_t clock_ = 0;
    std::vector<Pending> pending_;
    uint64_t pendingBytes_ = 0;
    std::vector<std::string> touched_;
    bool writable_ = true;
};

}  // namespace wr
