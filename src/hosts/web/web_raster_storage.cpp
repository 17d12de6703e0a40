/*
 * Carries the raster cache's pictures between WebAssembly memory and the page's JavaScript. The
 * EM_JS functions do the page's half, and the PageRasterStorage methods wrap them, turning C
 * strings and byte blocks into C++ values. What comes back to C++ is a block allocated on the
 * WebAssembly heap, which the calling method copies and must free. A null pointer means nothing to
 * give in a listing or a read, but success in a write.
 */
#include "hosts/web/web_raster_storage.h"

#include <emscripten.h>

#include <cstdlib>
#include <sstream>

// The page's side is Module.wrPictures (web/witchroom-page.js): a map of the entries
// read at the start, and the IndexedDB it writes through to.

// clang-format off
EM_JS(char*, wr_js_pictures_list, (), {
    const pictures = Module.wrPictures;
    if (!pictures) return 0;
    let text = "";
    pictures.entries.forEach(function(entry, name) { text += name + "\t" + entry.bytes.length + "\t" + entry.used + "\n"; });
    return stringToNewUTF8(text);
});
// An entry of zero bytes still gets a block of one byte, because null already means a missing
// entry or no memory for the copy. size is a byte address, so it is shifted by 2 to index the
// 32-bit HEAP32.
EM_JS(unsigned char*, wr_js_pictures_read, (const char* name, int* size), {
    const pictures = Module.wrPictures;
    const entry = pictures && pictures.entries.get(UTF8ToString(name));
    if (!entry) return 0;
    const at = _malloc(Math.max(1, entry.bytes.length));
    if (!at) return 0;
    HEAPU8.set(entry.bytes, at);
    HEAP32[size >> 2] = entry.bytes.length;
    pictures.reads++;
    if (pictures.read) pictures.read.add(UTF8ToString(name));
    return at;
});
// slice copies the bytes, so the page's picture does not change when the caller's buffer is reused
// or freed.
EM_JS(char*, wr_js_pictures_write, (const char* name, const unsigned char* bytes, int size), {
    const pictures = Module.wrPictures;
    const why = !pictures ? "no storage in this page" : pictures.write(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
    return why ? stringToNewUTF8(why) : 0;
});
EM_JS(void, wr_js_pictures_remove, (const char* name), {
    if (Module.wrPictures) Module.wrPictures.remove(UTF8ToString(name));
});
EM_JS(void, wr_js_pictures_touch, (const char* name), {
    if (Module.wrPictures) Module.wrPictures.touch(UTF8ToString(name));
});
// clang-format on

namespace wr {

std::vector<RasterStorage::Entry> PageRasterStorage::list() {
    std::vector<Entry> entries;
    char* text = wr_js_pictures_list();
    if (!text) return entries;
    std::istringstream lines(text);
    std::free(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        Entry e;
        // The name ends at the first tab, and >> skips the tab between the two numbers. A line
        // whose numbers do not parse is left out of the list.
        if (std::getline(fields, e.name, '\t') && fields >> e.bytes >> e.lastUsed) entries.push_back(std::move(e));
    }
    return entries;
}

std::optional<std::string> PageRasterStorage::read(const std::string& name) {
    int size = 0;
    unsigned char* bytes = wr_js_pictures_read(name.c_str(), &size);
    if (!bytes) return std::nullopt;
    std::string out(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    std::free(bytes);
    return out;
}

bool PageRasterStorage::write(const std::string& name, std::string_view bytes, std::string& error) {
    char* why = wr_js_pictures_write(name.c_str(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                     static_cast<int>(bytes.size()));
    if (!why) return true;
    error = why;
    std::free(why);
    return false;
}

void PageRasterStorage::remove(const std::string& name) { wr_js_pictures_remove(name.c_str()); }

void PageRasterStorage::touch(const std::string& name) { wr_js_pictures_touch(name.c_str()); }

}  // namespace wr
