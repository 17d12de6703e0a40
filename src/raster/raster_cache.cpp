// The cache of rasterised pictures: its entry format, its bound and its folder storage.
//
// An entry is a 44-byte header and the pixels packed, every number little-endian:
//   "WRrc", version (u32), content hash (u64), content length (u64), width (u32),
//   height (u32), compressed length (u32), checksum of the compressed bytes (u64);
// the compressed bytes are the pixels in pieces of kPieceBytes (the last one shorter),
// each a packed length (u32) and its LZ4 block.

#include "raster/raster_cache.h"

#include <lz4.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/file_bytes.h"
#include "base/safe_files.h"

namespace wr {

namespace {

namespace fs = std::filesystem;

constexpr char kMagic[4] = {'W', 'R', 'r', 'c'};
constexpr size_t kHeaderBytes = 44;
constexpr const char* kSuffix = ".px";

// V over the four bytes of OUT from AT on.
void setU32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
}
void putU32(std::string& out, uint32_t v) {
    out.append(4, '\0');
    setU32(out, out.size() - 4, v);
}
void putU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
uint64_t getLe(const std::string& in, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t(static_cast<unsigned char>(in[at + size_t(i)])) << (8 * i);
    return v;
}

uint64_t mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

}  // namespace

uint64_t rasterHash(std::string_view bytes) {
    // Four lanes of eight bytes a step, so that it runs at memory speed on entries of
    // several megabytes; the tail and the length go through the last mix.
    constexpr uint64_t k1 = 0x9e3779b97f4a7c15ull, k2 = 0xbf58476d1ce4e5b9ull;
    uint64_t lane[4] = {k1, k2, k1 ^ k2, k1 + k2};
    const char* p = bytes.data();
    size_t n = bytes.size();
    while (n >= 32) {
        for (int i = 0; i < 4; ++i) {
            uint64_t w;
            std::memcpy(&w, p + 8 * i, 8);
            lane[i] = (lane[i] ^ w) * k2;
            lane[i] ^= lane[i] >> 29;
        }
        p += 32;
        n -= 32;
    }
    uint64_t h = mix(lane[0]) ^ (mix(lane[1]) * 3) ^ (mix(lane[2]) * 5) ^ (mix(lane[3]) * 7);
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 0x100000001b3ull;
    return mix(h ^ (uint64_t(bytes.size()) * k1));
}

// --- Files in a folder ---------------------------------------------------------------------

std::vector<RasterStorage::Entry> FolderRasterStorage::list() {
    std::vector<Entry> entries;
    DIR* dir = ::opendir(folder_.c_str());
    if (!dir) return entries;
    const int fd = ::dirfd(dir);
    const time_t aMinuteAgo = preciseNow().tv_sec - 60;
    // One look at each name, the link itself and not what it leads to: a large folder is
    // listed at every start.
    while (const dirent* found = ::readdir(dir)) {
        const std::string name = found->d_name;
        struct stat info {};
        if (name == "." || name == ".." || ::fstatat(fd, found->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (name.ends_with(".tmp")) {  // a write that a kill cut short, not one going on
            if (S_ISREG(info.st_mode) && info.st_mtime < aMinuteAgo) ::unlinkat(fd, found->d_name, 0);
            continue;
        }
        Entry entry{name, static_cast<uint64_t>(info.st_size),
                    static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                    S_ISREG(info.st_mode) ? std::string() : notAFile(info.st_mode)};
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return entries;
}

// An entry is never read through a link: whatever stands at its name is either one of
// our files or dropped.
std::optional<std::string> FolderRasterStorage::read(const std::string& name) {
    return readWholeFile(folder_ / name, false);
}

bool FolderRasterStorage::write(const std::string& name, std::string_view bytes, std::string& error) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) {
        error = "cannot make " + folder_.string() + ": " + ec.message();
        return false;
    }
    // Written aside and renamed, so that a kill never leaves half an entry under its name;
    // aside under a new name of its own, as two games may share a data folder. Stamped
    // finer than the file system's own clock tick, which is too coarse to order the
    // entries written in one idle time.
    return replaceFileInFolder(folder_, name, bytes, ".tmp", true, error);
}

// A folder planted at an entry's name goes with everything in it; a link goes as a link.
void FolderRasterStorage::remove(const std::string& name) {
    const fs::path path = folder_ / name;
    if (::unlink(path.c_str()) == 0 || errno != EISDIR) return;
    std::error_code ec;
    fs::remove_all(path, ec);
}

void FolderRasterStorage::touch(const std::string& name) { stampNow(folder_ / name); }

// --- The cache ---------------------------------------------------------------------------

RasterCache::RasterCache(std::unique_ptr<RasterStorage> storage, Log& log, uint64_t limitBytes, std::string order)
    : storage_(std::move(storage)), log_(log), limit_(limitBytes), order_(std::move(order)) {
    const std::string ownSuffix = order_.empty() ? std::string(kSuffix) : "." + order_ + kSuffix;
    auto entries = storage_->list();
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.lastUsed < b.lastUsed; });
    // The storage's clock orders what is there; this run's uses come after all of it.
    for (const auto& e : entries) {
        if (!e.name.ends_with(kSuffix)) continue;
        // A picture in another byte order can never be read here: it only takes room.
        if (!e.name.ends_with(ownSuffix)) {
            drop(e.name, "its pixels in another byte order");
            continue;
        }
        // Anything but a file at an entry's name costs that one entry, never the cache.
        if (!e.notAFile.empty()) {
            drop(e.name, e.notAFile);
            continue;
        }
        remember(e.name, e.bytes);
    }
    // A bound made smaller since the last run.
    makeRoomFor(0);
}

void RasterCache::remember(const std::string& name, uint64_t bytes) {
    auto [entry, added] = known_.try_emplace(name);
    if (!added) {
        byAge_.erase(entry->second.lastUsed);
        total_ -= entry->second.bytes;
    }
    entry->second = Known{bytes, ++clock_};
    byAge_.emplace(clock_, entry);
    total_ += bytes;
}

void RasterCache::forget(std::map<std::string, Known>::iterator entry) {
    byAge_.erase(entry->second.lastUsed);
    total_ -= entry->second.bytes;
    known_.erase(entry);
}

std::string RasterCache::entryName(const RasterKey& key, std::string_view order) {
    char name[96];
    std::snprintf(name, sizeof name, "%016llx-%llx-%dx%d", static_cast<unsigned long long>(key.contentHash),
                  static_cast<unsigned long long>(key.contentBytes), key.width, key.height);
    return std::string(name) + (order.empty() ? "" : ".") + std::string(order) + kSuffix;
}

void RasterCache::drop(const std::string& name, const std::string& why) {
    log_.info("raster cache: " + name + " dropped (" + why + "); the picture is drawn again");
    storage_->remove(name);
    if (auto found = known_.find(name); found != known_.end()) forget(found);
}

bool RasterCache::read(const RasterKey& key, void* pixels, size_t bytes) {
    const std::string name = entryName(key, order_);
    for (const Pending& p : pending_)  // put, not yet written
        if (p.name == name && p.pixels.size() == bytes) {
            std::memcpy(pixels, p.pixels.data(), bytes);
            return true;
        }
    auto found = known_.find(name);
    if (found == known_.end()) return false;
    const std::optional<std::string> entry = storage_->read(name);
    if (!entry) {  // gone since the list was read
        forget(found);
        return false;
    }
    const std::string& e = *entry;
    if (e.size() < 8 || std::memcmp(e.data(), kMagic, 4) != 0) {
        drop(name, "not a picture of this cache");
        return false;
    }
    if (const auto version = getLe(e, 4, 4); version != kVersion) {
        drop(name, "version " + std::to_string(version) + ", not " + std::to_string(kVersion));
        return false;
    }
    if (e.size() < kHeaderBytes) {
        drop(name, "truncated");
        return false;
    }
    if (getLe(e, 8, 8) != key.contentHash || getLe(e, 16, 8) != key.contentBytes ||
        getLe(e, 24, 4) != uint32_t(key.width) || getLe(e, 28, 4) != uint32_t(key.height) ||
        bytes != size_t(key.width) * size_t(key.height) * 4) {
        drop(name, "made for another picture");
        return false;
    }
    const uint64_t packed = getLe(e, 32, 4);
    if (e.size() < kHeaderBytes + packed) {
        drop(name, "truncated");
        return false;
    }
    const std::string_view payload(e.data() + kHeaderBytes, packed);
    if (e.size() != kHeaderBytes + packed || rasterHash(payload) != getLe(e, 36, 8) || bytes > size_t(LZ4_MAX_INPUT_SIZE)) {
        drop(name, "damaged");
        return false;
    }
    size_t at = 0, out = 0;
    while (out < bytes) {
        const size_t piece = std::min(kPieceBytes, bytes - out);
        const uint64_t size = at + 4 <= packed ? getLe(e, kHeaderBytes + at, 4) : 0;
        const int got = size > 0 && at + 4 + size <= packed
                            ? LZ4_decompress_safe(payload.data() + at + 4, static_cast<char*>(pixels) + out,
                                                  static_cast<int>(size), static_cast<int>(piece))
                            : -1;
        if (got != static_cast<int>(piece)) {
            drop(name, "damaged");
            return false;
        }
        at += 4 + size;
        out += piece;
    }
    if (at != packed) {
        drop(name, "damaged");
        return false;
    }
    byAge_.erase(found->second.lastUsed);
    found->second.lastUsed = ++clock_;
    byAge_.emplace(clock_, found);
    touched_.push_back(name);
    return true;
}

void RasterCache::put(const RasterKey& key, const void* pixels, size_t bytes) { wait(key, pixels, bytes, true); }

void RasterCache::putBeside(const RasterKey& key, const void* pixels, size_t bytes) { wait(key, pixels, bytes, false); }

void RasterCache::wait(const RasterKey& key, const void* pixels, size_t bytes, bool counted) {
    if (!writable_ || bytes != size_t(key.width) * size_t(key.height) * 4 || bytes > size_t(LZ4_MAX_INPUT_SIZE)) return;
    const std::string name = entryName(key, order_);
    if (holds(name)) return;
    if (counted && !pending_.empty() && pendingBytes_ + bytes > kWaitingLimit) return;
    const auto* begin = static_cast<const unsigned char*>(pixels);
    pending_.push_back({key, name, std::vector<unsigned char>(begin, begin + bytes), {}, 0, counted});
    if (counted) pendingBytes_ += bytes;
}

bool RasterCache::holds(const RasterKey& key) const { return holds(entryName(key, order_)); }

bool RasterCache::holds(const std::string& name) const {
    if (known_.count(name)) return true;
    for (const Pending& p : pending_)
        if (p.name == name) return true;
    return false;
}

std::optional<RasterKey> RasterCache::heldAtAnySize(uint64_t contentHash, uint64_t contentBytes) const {
    for (const Pending& p : pending_)
        if (p.key.contentHash == contentHash && p.key.contentBytes == contentBytes) return p.key;
    // The entries' names begin with the content's hash and length, so that they lie
    // together in the listing, each followed by its size.
    char begins[48];
    std::snprintf(begins, sizeof begins, "%016llx-%llx-", static_cast<unsigned long long>(contentHash),
                  static_cast<unsigned long long>(contentBytes));
    const size_t length = std::strlen(begins);
    for (auto it = known_.lower_bound(begins); it != known_.end() && it->first.starts_with(begins); ++it) {
        int w = 0, h = 0;
        if (std::sscanf(it->first.c_str() + length, "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) continue;
        const RasterKey key{contentHash, contentBytes, w, h};
        if (entryName(key, order_) == it->first) return key;
    }
    return std::nullopt;
}

bool RasterCache::takes(size_t bytes) const {
    return writable_ && (pending_.empty() || pendingBytes_ + bytes <= kWaitingLimit);
}

void RasterCache::makeRoomFor(uint64_t bytes) {
    while (!byAge_.empty() && total_ + bytes > limit_) {
        const auto oldest = byAge_.begin()->second;
        storage_->remove(oldest->first);
        forget(oldest);
    }
}

void RasterCache::writePending(const std::function<bool()>& timeLeft) {
    for (const std::string& name : touched_)
        if (known_.count(name)) storage_->touch(name);
    touched_.clear();
    while (!pending_.empty()) {
        if (timeLeft && !timeLeft()) return;
        Pending& p = pending_.front();
        if (!writable_) {
            if (p.counted) pendingBytes_ -= p.pixels.size();
            pending_.erase(pending_.begin());
            continue;
        }
        // One piece a turn, packed behind room for the header.
        if (p.packed < p.pixels.size()) {
            if (p.entry.empty()) p.entry.assign(kHeaderBytes, '\0');
            const int piece = static_cast<int>(std::min(kPieceBytes, p.pixels.size() - p.packed));
            const int bound = LZ4_compressBound(piece);
            const size_t at = p.entry.size();
            p.entry.resize(at + 4 + static_cast<size_t>(bound));
            const int size = LZ4_compress_default(reinterpret_cast<const char*>(p.pixels.data() + p.packed),
                                                  p.entry.data() + at + 4, piece, bound);
            if (size <= 0) {
                if (p.counted) pendingBytes_ -= p.pixels.size();
                pending_.erase(pending_.begin());
                continue;
            }
            p.entry.resize(at + 4 + static_cast<size_t>(size));
            setU32(p.entry, at, uint32_t(size));
            p.packed += static_cast<size_t>(piece);
            continue;
        }
        Pending done = std::move(p);
        pending_.erase(pending_.begin());
        if (done.counted) pendingBytes_ -= done.pixels.size();
        std::vector<unsigned char>().swap(done.pixels);  // freed before the entry goes out
        std::string& entry = done.entry;
        const size_t size = entry.size() - kHeaderBytes;
        std::string header(kMagic, 4);
        putU32(header, kVersion);
        putU64(header, done.key.contentHash);
        putU64(header, done.key.contentBytes);
        putU32(header, uint32_t(done.key.width));
        putU32(header, uint32_t(done.key.height));
        putU32(header, uint32_t(size));
        putU64(header, rasterHash(std::string_view(entry).substr(kHeaderBytes)));
        entry.replace(0, kHeaderBytes, header);
        if (entry.size() > limit_) continue;
        makeRoomFor(entry.size());
        const std::string& name = done.name;
        std::string error;
        if (!storage_->write(name, entry, error)) {
            writable_ = false;
            pending_.clear();
            pendingBytes_ = 0;
            log_.info("raster cache: nothing is kept (" + error + "); pictures are drawn at each start");
            return;
        }
        remember(name, entry.size());
    }
}

}  // namespace wr
