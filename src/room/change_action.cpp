#include "room/change_action.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "engine/engine.h"

namespace wr {

namespace {

constexpr std::array<ObjectRef ChangeAction::*, ChangeAction::kWalls> kPanels = {
    &ChangeAction::objPanel0, &ChangeAction::objPanel1, &ChangeAction::objPanel2, &ChangeAction::objPanel3};

bool isWall(int wall) { return wall >= 0 && wall < ChangeAction::kWalls; }

// Shortest text that reads back as the same float: "0.5622189", "750", "1152".
std::string floatText(float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc{} ? std::string(buffer, end) : std::string{};
}

void placeAt(const ObjectRef& panel, float x) {
    if (auto o = panel.lock()) o->setLayoutPosition(Vec3{x, 0, 0});
}

}  // namespace

void ChangeAction::describe(Registry& registry, const char* typeName) {
    registry.add<ChangeAction>(typeName)
        .state("timeCounter", &ChangeAction::timeCounter, "seconds left of the running slide, 0 when idle")
        .field("objPanel0", &ChangeAction::objPanel0, "wall panel 0")
        .field("objPanel1", &ChangeAction::objPanel1, "wall panel 1")
        .field("objPanel2", &ChangeAction::objPanel2, "wall panel 2")
        .field("objPanel3", &ChangeAction::objPanel3, "wall panel 3")
        .state("pageNo", &ChangeAction::pageNo, "number of the wall shown, 0 to 3")
        .state("myTransform", &ChangeAction::myTransform, "outgoing panel of the running slide")
        .state("myTransform2", &ChangeAction::myTransform2, "incoming panel of the running slide")
        .state("checkLR", &ChangeAction::checkLR, "direction of the running or last slide: 1 left, 0 right")
        .state("panelSize", &ChangeAction::panelSize, "width of one wall panel in screen pixels")
        .op(kTurnLeft, &ChangeAction::LeftChange, "turns to the next wall")
        .op(kTurnRight, &ChangeAction::RightChange, "turns to the previous wall");
}

void ChangeAction::created() { setTargetFrameRate(kFrameRate); }

// The scene data puts wall 0 in view and the others out of it; the wall shown is never
// saved, so every visit starts facing wall 0.
void ChangeAction::start() {
    pageNo = 0;
    measurePanel();
}

// Phones rotate and browser windows resize: a panel measured for the old screen would
// step a wrong share of the new one. The panels keep their layout positions through a
// resize, so the wall shown stays in place and only the step changes.
void ChangeAction::measurePanel() {
    const ScreenInfo shown = screen();
    measuredFor_ = {shown.width, shown.height};
    log().info("画面横サイズ: " + std::to_string(shown.width));
    const float aspect = static_cast<float>(shown.width) / static_cast<float>(shown.height);
    log().info("アスペクト数値: " + floatText(aspect));
    if (aspect >= kWideAspect) {
        log().info("iPad\b系");
        panelSize = static_cast<float>(shown.width) / 1000.f * kPanelWidth;
    } else {
        log().info("iPhone&X系");
        panelSize = static_cast<float>(shown.width);
    }
    log().info("パネル画面横サイズ: " + floatText(panelSize));
}

void ChangeAction::swiped(const Swipe& swipe) {
    const Object* view = wallView();
    if (!view || !view->shownInScene()) return;
    const Scene& scene = *view->scene();
    const Rect area = view->layoutRect();
    const Vec2 from = scene.toLayout(swipe.from), to = scene.toLayout(swipe.to);
    if (!area.contains(from.x, from.y)) return;
    const float dx = to.x - from.x, dy = to.y - from.y;
    if (std::fabs(dx) < 2 * std::fabs(dy)) return;
    // A swipe that went down and up between two frames took a frame at least.
    const double seconds = std::max(swipe.seconds, 1.0 / kFrameRate);
    const bool far = std::fabs(dx) >= kSwipeShare * area.w;
    const bool flung = std::fabs(dx) / seconds >= kFlingViewsPerSecond * area.w;
    if (!far && !flung) return;
    if (Object* arrow = reachableArrow(dx < 0 ? kTurnRight : kTurnLeft)) engine().press(*arrow);
}

// The panels' view: the nearest of their parents that clips them to it.
Object* ChangeAction::wallView() const {
    Object* panel = objPanel0.get();
    if (!panel) return nullptr;
    for (Object* p = panel->parent(); p; p = p->parent())
        if (p->clipsChildren()) return p;
    return panel->parent();
}

// The shown button that runs TURN on this carousel, where a tap at its centre would reach it.
Object* ChangeAction::reachableArrow(std::string_view turn) const {
    const Component* me = this;
    for (Object* o : object().scene()->objects()) {
        if (!o->button() || !o->shownInScene()) continue;
        for (const Binding& b : o->button()->bindings) {
            if (b.operation != turn || b.component.lock().get() != me) continue;
            const Vec2 centre = o->scene()->screenCentre(o->layoutRect());
            if (engine().hitTest(centre.x, centre.y) == o) return o;
        }
    }
    return nullptr;
}

void ChangeAction::viewsAhead(std::vector<const Object*>& views) const {
    if (!isWall(pageNo)) return;
    for (int step : {1, kWalls - 1})
        if (const Object* wall = panel((pageNo + step) % kWalls).get()) views.push_back(wall);
}

void ChangeAction::LeftChange() { beginSlide(true); }
void ChangeAction::RightChange() { beginSlide(false); }

// A press while a slide runs starts it over from the wall still counted as shown: the
// player's latest press wins, and pageNo only moves at a snap.
void ChangeAction::beginSlide(bool left) {
    checkLR = left ? 1 : 0;
    if (isWall(pageNo)) {
        placeAt(panel(pageNo), 0);
        placeAt(panel(incomingWall()), left ? -kPanelWidth : kPanelWidth);
    }
    timeCounter = kSlideSeconds;
}

// The step is a fixed share of the panel per frame, not per second: on a slow frame rate
// the slide simply covers less ground before the snap finishes it.
void ChangeAction::update(float frameTime) {
    if (const ScreenInfo now = screen(); now.width != measuredFor_.first || now.height != measuredFor_.second)
        measurePanel();
    if (timeCounter <= 0) return;
    timeCounter -= frameTime;
    if (isWall(pageNo)) {
        myTransform = panel(pageNo);
        myTransform2 = panel(incomingWall());
    }
    const float step = panelSize / kStepsPerPanel;
    const float dx = turningLeft() ? step : -step;
    if (auto outgoing = myTransform.lock()) {
        pos = outgoing->worldPosition();
        pos.x += dx;
        outgoing->setWorldPosition(pos);
    }
    if (auto incoming = myTransform2.lock()) {
        pos2 = incoming->worldPosition();
        pos2.x += dx;
        incoming->setWorldPosition(pos2);
    }
    if (timeCounter > 0) return;

    timeCounter = 0;
    if (!isWall(pageNo)) return;
    const int arriving = incomingWall();
    placeAt(myTransform, turningLeft() ? kPanelWidth : -kPanelWidth);
    placeAt(myTransform2, 0);
    // A panel that an interrupted slide left part-way in (a turn reversed mid-slide) would
    // otherwise cover part of the wall now shown until some later slide moved it.
    for (int wall = 0; wall < kWalls; ++wall) {
        if (wall == arriving || wall == pageNo) continue;
        if (auto stray = panel(wall).lock(); stray && std::fabs(stray->layoutPosition().x) < kPanelWidth)
            placeAt(panel(wall), stray->layoutPosition().x < 0 ? -kPanelWidth : kPanelWidth);
    }
    pageNo = arriving;
}

int ChangeAction::incomingWall() const { return turningLeft() ? (pageNo + 1) % kWalls : (pageNo + kWalls - 1) % kWalls; }

ObjectRef ChangeAction::panel(int wall) const { return isWall(wall) ? this->*kPanels[wall] : ObjectRef{}; }

}  // namespace wr
