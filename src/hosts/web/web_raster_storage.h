#pragma once
// The raster cache's entries in the browser: the page reads every entry from IndexedDB
// into memory before the game starts (the cache reads them as it draws, and IndexedDB
// only answers later), and each write, removal and use goes to IndexedDB at once.
// Without IndexedDB (refused storage) nothing is kept and every visit draws its pictures.

#include "raster/raster_cache.h"

namespace wr {

class PageRasterStorage : public RasterStorage {
public:
    std::vector<Entry> list() override;
    std::optional<std::string> read(const std::string& name) override;
    bool write(const std::string& name, std::string_view bytes, std::string& error) override;
    void remove(const std::string& name) override;
    void touch(const std::string& name) override;
};

}  // namespace wr
