#pragma once
// What a host, a script or the command line may give as the screen: the one check of the
// screen's size and of its safe area within it.

#include <cstdint>
#include <optional>
#include <string>

namespace wr {

// The screen's sides, in pixels.
inline constexpr int kSmallestScreenSide = 16;
inline constexpr int kLargestScreenSide = 8192;

// Why a safe area of X, Y, W, H pixels (origin lower-left) does not lie within a
// WIDTH x HEIGHT screen, or nothing when it does. It is a pixel across at least. Any
// numbers are answered, without overflow: a script may write 9223372036854775807.
std::optional<std::string> safeAreaMisfit(int64_t x, int64_t y, int64_t w, int64_t h, int width, int height);

}  // namespace wr
