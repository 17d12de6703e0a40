/*
 * Passes drawing jobs from the game to the page's JavaScript and keeps no state here: the job
 * number alone ties the calls together. Without Module.wrHelpers, room() gives -1, ask() and
 * finished() give false, and the rest do nothing.
 */
#include "hosts/web/web_svg_helpers.h"

#include <emscripten.h>

// The page's side is Module.wrHelpers (web/witchroom-page.js).

// clang-format off
EM_JS(int, wr_js_helpers_room, (), {
    return Module.wrHelpers ? Module.wrHelpers.room() : -1;
});
// slice copies the UTF-8 bytes out of the wasm heap, so TEXT need only live until this call
// returns.
EM_JS(int, wr_js_helpers_ask, (int job, const char* text, int length, int w, int h, int now), {
    return Module.wrHelpers && Module.wrHelpers.ask(job, HEAPU8.slice(text, text + length), w, h, !!now) ? 1 : 0;
});
EM_JS(void, wr_js_helpers_hurry, (int job), {
    if (Module.wrHelpers) Module.wrHelpers.hurry(job);
});
// SIZE is a byte address and HEAP32 counts in four-byte ints, hence the shift: address 1024 is
// index 256, with the height at 257.
EM_JS(int, wr_js_helpers_finished, (int job, int* size), {
    const drawn = Module.wrHelpers && Module.wrHelpers.finished(job);
    if (!drawn) return 0;
    HEAP32[size >> 2] = drawn.w;
    HEAP32[(size >> 2) + 1] = drawn.h;
    return 1;
});
// The page may deliver the pixels in pieces, each written at its byte offset from PIXELS.
EM_JS(void, wr_js_helpers_take, (int job, unsigned char* pixels), {
    if (Module.wrHelpers) Module.wrHelpers.take(job, function(bytes, offset) { HEAPU8.set(bytes, pixels + offset); });
});
EM_JS(void, wr_js_helpers_drop, (int job), {
    if (Module.wrHelpers) Module.wrHelpers.drop(job);
});
// clang-format on

namespace wr {

int PageSvgHelpers::room() const { return wr_js_helpers_room(); }

bool PageSvgHelpers::ask(int job, const std::string& text, int w, int h, bool now) {
    return wr_js_helpers_ask(job, text.data(), static_cast<int>(text.size()), w, h, now ? 1 : 0) != 0;
}

void PageSvgHelpers::hurry(int job) { wr_js_helpers_hurry(job); }

// W and H keep their old values unless the picture is finished.
bool PageSvgHelpers::finished(int job, int& w, int& h) {
    int size[2] = {0, 0};
    if (!wr_js_helpers_finished(job, size)) return false;
    w = size[0];
    h = size[1];
    return true;
}

void PageSvgHelpers::take(int job, unsigned char* pixels) { wr_js_helpers_take(job, pixels); }

void PageSvgHelpers::drop(int job) { wr_js_helpers_drop(job); }

}  // namespace wr
