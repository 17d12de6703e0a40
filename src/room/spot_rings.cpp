/*
 * Finds the spots a tap can reach in the current view and lays a fading ring around each.
 * ShowSpots starts a countdown, and update repeats the whole search and placement each frame until
 * it runs out. Ring objects are kept in a pool that grows on demand and is reused by index, so a
 * ring belongs to no particular spot.
 */
#include "room/spot_rings.h"

#include <algorithm>
#include <optional>

#include "engine/engine.h"
#include "engine/scene.h"

namespace wr {

namespace {

// Points of a spot tried for a tap, as fractions of its visible part: a 3 x 3 grid, so
// that a spot half under a panel still counts by its free half.
constexpr float kSamples[] = {1.f / 6, 0.5f, 5.f / 6};

// Rectangles that merely touch count as apart, so a result always has a positive size. For example
// {0, 0, 100, 50} and {80, 20, 100, 100} give {80, 20, 20, 30}.
std::optional<Rect> overlap(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

// How far a ring reaches beyond its spot, in layout units: room for the glow.
float ringMargin(const Rect& spot) { return 10 + 0.08f * std::min(spot.w, spot.h); }

}  // namespace

void SpotRings::describe(Registry& registry) {
    registry.add<SpotRings>("SpotRings")
        .field("objView", &SpotRings::objView, "the wall view; the spots that lie in it glow")
        .field("sprRing", &SpotRings::sprRing, "the ring's picture")
        .state("timeLeft", &SpotRings::timeLeft, "seconds the rings stay up")
        .state("ringed", &SpotRings::ringed, "the spots ringed now, in tree order")
        .op("ShowSpots", &SpotRings::ShowSpots, "shows the rings for a moment");
}

void SpotRings::ShowSpots() {
    // Set before place, which derives the rings' opacity from it.
    timeLeft = kShowSeconds;
    place();
}

void SpotRings::longPressed(float px, float py) {
    Object* view = objView.get();
    if (!view || !view->shownInScene()) return;
    const Scene& scene = *view->scene();
    // The press arrives in screen coordinates, while the view's rectangle is in layout units.
    const Vec2 at = scene.toLayout({px, py});
    if (!view->layoutRect().contains(at.x, at.y)) return;
    ShowSpots();
}

void SpotRings::update(float frameTime) {
    if (timeLeft <= 0) return;
    timeLeft -= frameTime;
    // Hides the rings once, on the frame the time runs out; later frames leave at the first check.
    if (timeLeft <= 0) {
        timeLeft = 0;
        hideRings();
        return;
    }
    // Placed anew every frame: a wall that slides or a close-up that opens meanwhile
    // takes its rings along, or away.
    place();
}

bool SpotRings::reachable(const Object& spot, const Rect& area) const {
    const auto visible = overlap(spot.layoutRect(), area);
    if (!visible) return false;
    const Scene& scene = *spot.scene();
    for (float fy : kSamples) {
        for (float fx : kSamples) {
            const Vec2 at = scene.toScreen({visible->x + fx * visible->w, visible->y + fy * visible->h});
            // One hit among the nine points is enough. A hit on any other object, even a child of
            // the spot, does not count.
            if (engine().hitTest(at.x, at.y) == &spot) return true;
        }
    }
    return false;
}

void SpotRings::place() {
    Object* view = objView.get();
    Object& layer = object();
    std::vector<std::pair<Object*, Rect>> spots;
    if (view && view->shownInScene() && layer.scene()) {
        const Rect area = view->layoutRect();
        // The overlap can be dereferenced because reachable, tested first, is true only when there
        // is one.
        for (Object* o : layer.scene()->objects())
            if (Engine::actsOnTap(*o) && o->shownInScene() && reachable(*o, area))
                spots.emplace_back(o, *overlap(o->layoutRect(), area));
    }

    const float elapsed = kShowSeconds - timeLeft;
    // The lowest of the three wins: with 1.4 s left, 0.1 / 0.25 gives 0.4; with 0.2 s left, 0.2 /
    // 0.5 gives 0.4 again.
    const float alpha = std::clamp(std::min({elapsed / kFadeInSeconds, timeLeft / kFadeOutSeconds, 1.f}), 0.f, 1.f);
    const Rect origin = layer.layoutRect();
    std::string names;
    for (size_t i = 0; i < spots.size(); ++i) {
        if (i == rings_.size()) {
            Object& ring = layer.scene()->create("SpotRing", &layer);
            ring.rect().anchorMin = ring.rect().anchorMax = ring.rect().pivot = Vec2{0, 0};
            ring.image().emplace().sprite = sprRing;
            rings_.push_back(ring.shared_from_this());
        }
        Object* ring = rings_[i].get();
        if (!ring) continue;
        const auto& [spot, box] = spots[i];
        const float m = ringMargin(box);
        ring->rect().size = Vec2{box.w + 2 * m, box.h + 2 * m};
        ring->markDirty();
        // Positions count from the layer's corner, hence the subtraction. A 100 by 50 box has a
        // margin of 14, so its ring is 128 by 78.
        ring->setLayoutPosition(Vec3{box.x - m - origin.x, box.y - m - origin.y, 0});
        ring->setAlpha(alpha);
        ring->setShown(true);
        names += (names.empty() ? "" : " ") + spot->name();
    }
    // With no view in the scene the spot list is empty, and this hides every ring.
    for (size_t i = spots.size(); i < rings_.size(); ++i) rings_[i].hide();
    ringed = names;
}

void SpotRings::hideRings() {
    for (auto& ring : rings_) ring.hide();
    ringed.clear();
}

}  // namespace wr
