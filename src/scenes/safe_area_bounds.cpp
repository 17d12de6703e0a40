#include "scenes/safe_area_bounds.h"

namespace wr {

namespace {

// Not std::clamp: a safe area narrower than nothing (lo above hi) must still give a
// value, lo winning, rather than undefined behaviour.
float clampTo(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

}  // namespace

void SafeAreaBounds::describe(Registry& registry) {
    registry.add<SafeAreaBounds>("SafeAreaBounds")
        .state("target", &SafeAreaBounds::target, "the rectangle of this object, fitted when created")
        .field("positionOffset", &SafeAreaBounds::positionOffset, "kept for the scene data, not used in the fit")
        .field("sizeOffset", &SafeAreaBounds::sizeOffset, "kept for the scene data, not used in the fit");
}

void SafeAreaBounds::created() {
    target = self();
    ApplySafeArea();
}

// Anchors are clamped, not replaced: one already inside the safe area stays put. The
// division is by the screen's size, which is the parent's when the parent covers the
// screen, the way every bar of ours sits.
void SafeAreaBounds::ApplySafeArea() {
    auto rect = target.lock();
    if (!rect) return;
    const ScreenInfo info = screen();
    const float width = static_cast<float>(info.width);
    const float height = static_cast<float>(info.height);
    const Rect& safe = info.safeArea;
    const Vec2 low{safe.x / width, safe.y / height};
    const Vec2 high{(safe.x + safe.w) / width, (safe.y + safe.h) / height};

    const Vec2 min = rect->rect().anchorMin;
    rect->setAnchors({clampTo(min.x, low.x, high.x), clampTo(min.y, low.y, high.y)}, rect->rect().anchorMax);
    const Vec2 max = rect->rect().anchorMax;
    rect->setAnchors(rect->rect().anchorMin, {clampTo(max.x, low.x, high.x), clampTo(max.y, low.y, high.y)});
}

}  // namespace wr
