// The raster cache over a real folder: its bound and its order of eviction across runs,
// a folder that cannot be written, and names where something else than an entry stands.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

#include "raster/raster_cache.h"
#include "sim/memory_services.h"

namespace wr {
namespace {

namespace fs = std::filesystem;

// Noise does not compress, so that every entry takes about the same room.
std::vector<unsigned char> noise(int w, int h, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 4);
    for (auto& p : pixels) p = static_cast<unsigned char>(random());
    return pixels;
}

RasterKey keyOf(int n) { return RasterKey{0x1000u + unsigned(n), 100u + unsigned(n), 64, 64}; }

class RasterCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("wr_raster_test_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::unique_ptr<RasterCache> open(uint64_t limit) {
        return std::make_unique<RasterCache>(std::make_unique<FolderRasterStorage>(folder_), log_, limit);
    }
    bool has(RasterCache& cache, int n) {
        std::vector<unsigned char> out(64 * 64 * 4);
        return cache.read(keyOf(n), out.data(), out.size()) && out == noise(64, 64, unsigned(n));
    }
    uint64_t folderBytes() {
        uint64_t total = 0;
        for (const auto& e : fs::directory_iterator(folder_)) total += e.file_size();
        return total;
    }

    fs::path folder_;
    MemoryLog log_;
};

TEST_F(RasterCacheTest, HoldsItsBoundDroppingTheLeastRecentlyUsedEvenAcrossRuns) {
    const uint64_t entry = 64 * 64 * 4 + 200;  // pixels, LZ4's overhead on noise and the header
    auto cache = open(3 * entry);
    for (int n = 0; n < 3; ++n) {
        const auto pixels = noise(64, 64, unsigned(n));
        cache->put(keyOf(n), pixels.data(), pixels.size());
    }
    EXPECT_FALSE(fs::exists(folder_)) << "nothing is written before the idle time";
    cache->writePending();
    ASSERT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 3);
    EXPECT_TRUE(has(*cache, 0));  // 0 is now the most recently used, 1 the least
    cache->writePending();        // marks 0 as used in the folder too

    // Another run: the order comes from the folder.
    cache = open(3 * entry);
    for (int n = 3; n < 5; ++n) {
        const auto pixels = noise(64, 64, unsigned(n));
        cache->put(keyOf(n), pixels.data(), pixels.size());
    }
    cache->writePending();
    EXPECT_LE(folderBytes(), 3 * entry);
    EXPECT_EQ(cache->bytes(), folderBytes());
    EXPECT_FALSE(has(*cache, 1));
    EXPECT_FALSE(has(*cache, 2));
    EXPECT_TRUE(has(*cache, 0));
    EXPECT_TRUE(has(*cache, 3));
    EXPECT_TRUE(has(*cache, 4));

    // A smaller bound on the next start is held at once.
    cache = open(entry + entry / 2);
    EXPECT_LE(folderBytes(), entry + entry / 2);
    EXPECT_TRUE(has(*cache, 4));
    EXPECT_FALSE(has(*cache, 0));
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(RasterCacheTest, AnEntryLargerThanTheBoundIsNotKept) {
    auto cache = open(1000);
    const auto pixels = noise(64, 64, 7);
    cache->put(keyOf(7), pixels.data(), pixels.size());
    cache->writePending();
    EXPECT_FALSE(has(*cache, 7));
    EXPECT_EQ(cache->bytes(), 0u);
}

TEST_F(RasterCacheTest, AFolderThatCannotBeWrittenKeepsNothingSaysSoOnceAndNeverFails) {
    fs::create_directories(folder_);
    std::ofstream(folder_ / "file") << "a file where the cache's folder would be";
    auto cache = std::make_unique<RasterCache>(std::make_unique<FolderRasterStorage>(folder_ / "file" / "raster-cache"),
                                               log_);
    for (int n = 0; n < 3; ++n) {
        const auto pixels = noise(64, 64, unsigned(n));
        cache->put(keyOf(n), pixels.data(), pixels.size());
        cache->writePending();
    }
    std::vector<unsigned char> out(64 * 64 * 4);
    EXPECT_FALSE(cache->read(keyOf(0), out.data(), out.size()));
    EXPECT_FALSE(cache->hasPending());
    ASSERT_EQ(log_.lines().size(), 1u);
    EXPECT_TRUE(log_.lines()[0].starts_with("raster cache: nothing is kept (cannot make ")) << log_.lines()[0];
}

TEST_F(RasterCacheTest, WritesOnlyWhileTheIdleTimeLastsAndServesWhatWaitsFromMemory) {
    auto cache = open(RasterCache::kDefaultLimit);
    for (int n = 0; n < 3; ++n) {
        const auto pixels = noise(64, 64, unsigned(n));
        cache->put(keyOf(n), pixels.data(), pixels.size());
    }
    auto files = [&] { return std::distance(fs::directory_iterator(folder_), fs::directory_iterator()); };
    // Time for two looks at the clock: the first entry's one piece packed, then written.
    int asked = 0;
    cache->writePending([&] { return ++asked <= 2; });
    EXPECT_EQ(files(), 1);
    EXPECT_TRUE(cache->hasPending());
    // Not written yet, but read all the same: from memory.
    EXPECT_TRUE(has(*cache, 1));
    cache->writePending();
    EXPECT_EQ(files(), 3);
    cache = open(RasterCache::kDefaultLimit);
    for (int n = 0; n < 3; ++n) EXPECT_TRUE(has(*cache, n));
}

// Pictures waiting to be written hold their whole pixels: past the bound a picture put
// is not kept this time, and once what waits is written it is taken again. The first
// one is taken whatever its size.
TEST_F(RasterCacheTest, WhatWaitsToBeWrittenIsBounded) {
    auto cache = open(RasterCache::kDefaultLimit);
    // Two of these fit under the bound, three do not; the first picture is larger than it.
    const int side = int(std::sqrt(double(RasterCache::kWaitingLimit) / 10));
    const int hugeSide = int(std::sqrt(double(RasterCache::kWaitingLimit) / 4)) + 16;
    const std::vector<unsigned char> pixels(size_t(side) * side * 4, 0x5a);
    auto key = [&](int n) { return RasterKey{0x2000u + unsigned(n), 7u, side, side}; };
    std::vector<unsigned char> out(pixels.size());
    const std::vector<unsigned char> huge(size_t(hugeSide) * hugeSide * 4, 0x11);
    cache->put(RasterKey{0x3000u, 7u, hugeSide, hugeSide}, huge.data(), huge.size());
    EXPECT_TRUE(cache->hasPending());
    cache->put(key(0), pixels.data(), pixels.size());
    EXPECT_FALSE(cache->read(key(0), out.data(), out.size()));
    cache->writePending();
    for (int n = 0; n < 3; ++n) cache->put(key(n), pixels.data(), pixels.size());
    EXPECT_TRUE(cache->read(key(1), out.data(), out.size()));
    EXPECT_FALSE(cache->read(key(2), out.data(), out.size()));
    cache->writePending();
    cache->put(key(2), pixels.data(), pixels.size());
    cache->writePending();
    cache = open(RasterCache::kDefaultLimit);
    for (int n = 0; n < 3; ++n) EXPECT_TRUE(cache->read(key(n), out.data(), out.size())) << n;
    EXPECT_TRUE(log_.lines().empty());
}

// A picture whose size comes out of drawing it (a text) is found by its content alone,
// waiting or written, and waits beside the others: it never takes their room.
TEST_F(RasterCacheTest, APictureKeptBesideIsFoundByItsContentAndTakesNoRoom) {
    auto cache = open(RasterCache::kDefaultLimit);
    const int side = int(std::sqrt(double(RasterCache::kWaitingLimit) / 10));  // two fit, three do not
    const std::vector<unsigned char> pixels(size_t(side) * side * 4, 0x5a);
    const RasterKey first{0x2000u, 7u, side, side}, second{0x2001u, 7u, side, side};
    const RasterKey text{0x4000u, 9u, 30, 12}, wide{0x4001u, 9u, side, side};
    const std::vector<unsigned char> textPixels(size_t(30) * 12 * 4, 0x33);
    EXPECT_FALSE(cache->heldAtAnySize(text.contentHash, text.contentBytes));
    cache->put(first, pixels.data(), pixels.size());
    cache->putBeside(text, textPixels.data(), textPixels.size());
    cache->putBeside(wide, pixels.data(), pixels.size());
    cache->put(second, pixels.data(), pixels.size());
    std::vector<unsigned char> out(pixels.size());
    EXPECT_TRUE(cache->read(second, out.data(), out.size())) << "the pictures beside took its room";
    EXPECT_EQ(cache->heldAtAnySize(text.contentHash, text.contentBytes), text) << "waiting";
    cache->writePending();
    cache = open(RasterCache::kDefaultLimit);
    EXPECT_EQ(cache->heldAtAnySize(text.contentHash, text.contentBytes), text) << "written";
    EXPECT_EQ(cache->heldAtAnySize(wide.contentHash, wide.contentBytes), wide);
    EXPECT_FALSE(cache->heldAtAnySize(text.contentHash, text.contentBytes + 1));
    EXPECT_FALSE(cache->heldAtAnySize(text.contentHash + 2, text.contentBytes));
    std::vector<unsigned char> back(textPixels.size());
    EXPECT_TRUE(cache->read(text, back.data(), back.size()));
    EXPECT_EQ(back, textPixels);
    EXPECT_TRUE(log_.lines().empty());
}

// Whatever stands at one entry's name instead of its file costs that one picture, said
// once, and never the cache: the name is cleared and the picture kept again.
TEST_F(RasterCacheTest, AnythingButAFileAtAnEntrysNameIsDroppedAndTheEntryWrittenAgain) {
    const fs::path outside = folder_.string() + "-outside";
    fs::create_directories(outside);
    struct Planted {
        const char* what;
        std::function<void(const fs::path& at)> plant;
        const char* said;
    };
    const Planted cases[] = {
        {"a folder",
         [](const fs::path& at) {
             fs::remove(at);
             fs::create_directories(at / "inside");
         },
         "it is a directory, not a file"},
        {"a FIFO",
         [](const fs::path& at) {
             fs::remove(at);
             ASSERT_EQ(mkfifo(at.c_str(), 0644), 0);
         },
         "it is a FIFO, not a file"},
        {"a link to a good entry elsewhere",
         [&](const fs::path& at) {
             fs::rename(at, outside / "entry");
             fs::create_symlink(outside / "entry", at);
         },
         "it is a symbolic link, not a file"},
    };
    for (const Planted& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder_);
        log_.forgetLines();
        auto cache = open(RasterCache::kDefaultLimit);
        for (int n = 0; n < 3; ++n) {
            const auto pixels = noise(64, 64, unsigned(n));
            cache->put(keyOf(n), pixels.data(), pixels.size());
        }
        cache->writePending();
        const fs::path at = folder_ / RasterCache::entryName(keyOf(1));
        c.plant(at);
        const fs::path elsewhere = outside / "entry";
        const auto outsideTime = fs::exists(elsewhere) ? fs::last_write_time(elsewhere) : fs::file_time_type{};

        cache = open(RasterCache::kDefaultLimit);
        ASSERT_EQ(log_.lines().size(), 1u);
        EXPECT_EQ(log_.lines()[0], "raster cache: " + RasterCache::entryName(keyOf(1)) + " dropped (" + c.said +
                                       "); the picture is drawn again");
        EXPECT_FALSE(has(*cache, 1));
        EXPECT_TRUE(has(*cache, 0));
        EXPECT_TRUE(has(*cache, 2));
        const auto pixels = noise(64, 64, 1);
        cache->put(keyOf(1), pixels.data(), pixels.size());
        cache->writePending();
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at)));
        EXPECT_TRUE(has(*open(RasterCache::kDefaultLimit), 1));
        EXPECT_EQ(log_.lines().size(), 1u) << log_.lines().back();
        if (fs::exists(outside / "entry")) {
            EXPECT_EQ(fs::last_write_time(outside / "entry"), outsideTime) << "the use went through the link";
            fs::remove(outside / "entry");
        }
    }
    fs::remove_all(outside);
}

// An entry was once written through "<name>.<pid>.tmp", opened with truncation: a link
// planted at that name had the file it leads to overwritten, and a FIFO there held the
// game for good. The names it writes through now are new files nobody can name first.
TEST_F(RasterCacheTest, AnEntryIsNeverWrittenThroughANamePlantedBeforeIt) {
    const fs::path outside = folder_.string() + "-outside";
    fs::create_directories(outside);
    const std::string victim = "not the cache's\n";
    std::ofstream(outside / "victim") << victim;
    fs::create_directories(folder_);
    const std::string guessable = "." + std::to_string(::getpid()) + ".tmp";
    fs::create_symlink(outside / "victim", folder_ / (RasterCache::entryName(keyOf(0)) + guessable));
    ASSERT_EQ(mkfifo((folder_ / (RasterCache::entryName(keyOf(1)) + guessable)).c_str(), 0644), 0);

    auto cache = open(RasterCache::kDefaultLimit);
    for (int n = 0; n < 2; ++n) {
        const auto pixels = noise(64, 64, unsigned(n));
        cache->put(keyOf(n), pixels.data(), pixels.size());
    }
    cache->writePending();
    cache = open(RasterCache::kDefaultLimit);
    EXPECT_TRUE(has(*cache, 0));
    EXPECT_TRUE(has(*cache, 1));
    EXPECT_TRUE(log_.lines().empty()) << log_.lines().front();
    std::ifstream in(outside / "victim");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), victim);
    fs::remove_all(outside);
}

// The browser keeps its pixels in another byte order than the desktop: an entry is only
// ever read in the order it was put in, and the entries of the plain order, which the
// browser kept before, go at its start.
TEST_F(RasterCacheTest, APictureIsReadOnlyInTheByteOrderItWasPutIn) {
    const auto argb = noise(64, 64, 1), rgba = noise(64, 64, 2);
    auto plain = open(RasterCache::kDefaultLimit);
    plain->put(keyOf(0), argb.data(), argb.size());
    plain->writePending();
    const std::string plainName = RasterCache::entryName(keyOf(0));
    ASSERT_TRUE(fs::exists(folder_ / plainName));

    log_ = MemoryLog{};
    auto page = std::make_unique<RasterCache>(std::make_unique<FolderRasterStorage>(folder_), log_,
                                              RasterCache::kDefaultLimit, "rgba");
    std::vector<unsigned char> out(argb.size());
    EXPECT_FALSE(page->read(keyOf(0), out.data(), out.size()));
    EXPECT_FALSE(fs::exists(folder_ / plainName));
    ASSERT_EQ(log_.lines().size(), 1u);
    EXPECT_EQ(log_.lines()[0], "raster cache: " + plainName +
                                   " dropped (its pixels in another byte order); the picture is drawn again");

    page->put(keyOf(0), rgba.data(), rgba.size());
    page->writePending();
    EXPECT_TRUE(fs::exists(folder_ / RasterCache::entryName(keyOf(0), "rgba")));
    page = std::make_unique<RasterCache>(std::make_unique<FolderRasterStorage>(folder_), log_,
                                         RasterCache::kDefaultLimit, "rgba");
    ASSERT_TRUE(page->read(keyOf(0), out.data(), out.size()));
    EXPECT_EQ(out, rgba);
    // And the other way round: the plain order never takes the other's entry for its own.
    EXPECT_FALSE(open(RasterCache::kDefaultLimit)->read(keyOf(0), out.data(), out.size()));
}

// A large picture is packed a piece at a time, the clock looked at between two: each call
// that has time for one piece packs one, the entry is written after the last, and the
// picture is read back whole, while it waits and after.
TEST_F(RasterCacheTest, ALargePictureIsWrittenAPieceAtATimeAndReadBackWhole) {
    const RasterKey key{0x77u, 777u, 500, 400};
    const auto pixels = noise(key.width, key.height, 7);
    const size_t pieces = (pixels.size() + RasterCache::kPieceBytes - 1) / RasterCache::kPieceBytes;
    ASSERT_GT(pieces, 2u);
    auto cache = open(RasterCache::kDefaultLimit);
    cache->put(key, pixels.data(), pixels.size());
    std::vector<unsigned char> out(pixels.size());
    size_t calls = 0;
    while (!fs::exists(folder_ / RasterCache::entryName(key)) && calls < 100) {
        ASSERT_TRUE(cache->read(key, out.data(), out.size())) << "waiting, after " << calls << " calls";
        EXPECT_EQ(out, pixels);
        int looks = 0;
        cache->writePending([&] { return looks++ < 1; });
        ++calls;
    }
    EXPECT_EQ(calls, pieces + 1) << "one call a piece, and one to write the entry";
    cache = open(RasterCache::kDefaultLimit);
    std::fill(out.begin(), out.end(), 0);
    ASSERT_TRUE(cache->read(key, out.data(), out.size()));
    EXPECT_EQ(out, pixels);
    EXPECT_TRUE(log_.lines().empty());
}

}  // namespace
}  // namespace wr
