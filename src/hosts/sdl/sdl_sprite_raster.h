#pragma once
// The sprites' files made into pictures at the size they are drawn: a PNG scaled from the
// whole picture, an SVG drawn at that size by SDL_image (stretched in its own tag where
// its proportions differ), read from the raster cache where it has them and put into it
// where it has not. What draws them, and keeps them as textures, is the painter.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/services.h"
#include "raster/raster_cache.h"
#include "scenefile/assets.h"

struct SDL_Surface;

namespace wr {

struct SdlSurfaceFree {
    void operator()(SDL_Surface* surface) const;
};
using SdlSurfacePtr = std::unique_ptr<SDL_Surface, SdlSurfaceFree>;
// A clear picture of W x H pixels in the format everything is drawn in (ARGB8888), or null.
SdlSurfacePtr newArgbSurface(int w, int h);

class SdlSpriteRaster {
public:
    struct Sprite {
        std::filesystem::path path;
        bool svg = false;
        int width = 0, height = 0;                   // as drawn at its own size
        SdlSurfacePtr picture;                       // PNG only: the whole picture, to scale from
        uint64_t contentHash = 0, contentBytes = 0;  // SVG: its content as last read
    };

    SdlSpriteRaster(const AssetCatalog& assets, Log& log);
    ~SdlSpriteRaster();
    SdlSpriteRaster(const SdlSpriteRaster&) = delete;
    SdlSpriteRaster& operator=(const SdlSpriteRaster&) = delete;

    // The sprite named NAME, or null (reported once) when it is missing or unreadable.
    // It stays where it is until forgetFiles.
    Sprite* sprite(const std::string& name);
    // SPRITE rasterised to exactly W x H pixels, or null. The picture may lie in memory
    // that the next call reuses: make it a texture first.
    SdlSurfacePtr rasterise(Sprite& sprite, int w, int h);
    // The files are read again when next drawn (a maker changed one).
    void forgetFiles() { sprites_.clear(); }

    // Pictures drawn from SVG are read from CACHE where it has them and put into it
    // where it has not; without one every picture is drawn.
    void useRasterCache(std::unique_ptr<RasterCache> cache) { raster_ = std::move(cache); }
    // Writes the pictures drawn since the last call into the cache while TIMELEFT says
    // there is time (null: all of them).
    void keepPictures(const std::function<bool()>& timeLeft) {
        if (raster_) raster_->writePending(timeLeft);
    }

private:
    bool readCached(const RasterKey& key);
    SdlSurfacePtr takeCached(int w, int h);

    const AssetCatalog& assets_;
    Log& log_;
    std::map<std::string, std::unique_ptr<Sprite>> sprites_;
    std::unique_ptr<RasterCache> raster_;
    std::vector<unsigned char> scratch_;  // pixels read from the raster cache, up to kScratchBytes
    std::vector<unsigned char> large_;    // a larger picture's, only until it is a texture
};

// An SVG's own size as SDL_image gives it by drawing the picture, which svgSizeFromTag
// (svg_tag.h) must agree with.
std::optional<std::pair<int, int>> svgSizeDrawn(const std::filesystem::path& file);

}  // namespace wr
