#include "engine/screen_check.h"

namespace wr {

namespace {

// One way across: the safe area from FROM, ACROSS pixels long, on a screen SCREEN long.
std::optional<std::string> misfit(const char* fromName, const char* acrossName, const char* screenSide, int64_t from,
                                  int64_t across, int screen) {
    if (from < 0) return std::string(fromName) + " " + std::to_string(from) + " is below 0";
    if (across < 1) return std::string(acrossName) + " " + std::to_string(across) + " is less than 1";
    // FROM + ACROSS may overflow: with both at least 0, SCREEN - FROM cannot.
    if (from > screen || across > screen - from)
        return std::string(fromName) + " + " + acrossName + ", " + std::to_string(from) + " + " +
               std::to_string(across) + ", is past the screen's " + screenSide + " " + std::to_string(screen);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> safeAreaMisfit(int64_t x, int64_t y, int64_t w, int64_t h, int width, int height) {
    if (auto why = misfit("X", "WIDTH", "width", x, w, width)) return why;
    return misfit("Y", "HEIGHT", "height", y, h, height);
}

}  // namespace wr
