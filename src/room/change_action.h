#pragma once
// The wall carousel: four wall panels side by side in a strip, one shown at a time, and
// the short slide that turns to a neighbouring wall. The same component serves the
// scene types "ChangeAction" and "ChangeActionF".

#include <string_view>
#include <utility>
#include <vector>

#include "engine/registry.h"

namespace wr {

class ChangeAction : public Component {
public:
    static constexpr int kWalls = 4;
    static constexpr float kPanelWidth = 750;  // layout units
    static constexpr float kSlideSeconds = 0.16f;
    // The slide moves by a tenth of a panel per frame, so at 60 frames per second its ten
    // frames end exactly where the snap puts the panels.
    static constexpr int kStepsPerPanel = 10;
    static constexpr int kFrameRate = 60;
    // Screens at least this wide for their height get a 1000-unit canvas, narrower ones
    // a 750-unit one (the scene's own rule).
    static constexpr float kWideAspect = 0.7f;

    // A swipe that starts on the wall view turns the walls when it goes mostly sideways (at
    // least twice as far as up or down) across this share of the view's width, or is flung
    // faster than the view's width a second (about 400 points a second on a phone, about
    // where a phone's pages start to turn by a fling).
    static constexpr float kSwipeShare = 0.2f;
    static constexpr float kFlingViewsPerSecond = 1;

    // Registers the component under TYPE_NAME.
    static void describe(Registry& registry, const char* typeName);

    void created() override;
    void start() override;
    void update(float frameTime) override;
    // A swipe presses the arrow on the side of the wall it brings in, as a tap would: a
    // swipe to the left brings the wall on the right, as a phone's pages do. An arrow that
    // a tap could not reach (hidden in a close-up, under a panel) turns nothing.
    void swiped(const Swipe& swipe) override;

    // The walls beside the one in view, which a tap on an arrow slides in.
    void viewsAhead(std::vector<const Object*>& views) const override;

    void LeftChange();
    void RightChange();

    float timeCounter = 0;
    ObjectRef objPanel0;
    ObjectRef objPanel1;
    ObjectRef objPanel2;
    ObjectRef objPanel3;
    int32_t pageNo = 0;
    int32_t checkLR = 0;  // 1: turning left, 0: turning right; any other value counts as left
    float panelSize = 0;  // one panel's width in screen pixels

private:
    static constexpr const char* kTurnLeft = "LeftChange";
    static constexpr const char* kTurnRight = "RightChange";

    Object* wallView() const;
    Object* reachableArrow(std::string_view turn) const;
    void measurePanel();
    void beginSlide(bool left);
    bool turningLeft() const { return checkLR != 0; }
    int incomingWall() const;
    ObjectRef panel(int wall) const;

    ObjectRef myTransform;   // the outgoing panel of the running slide
    ObjectRef myTransform2;  // the incoming one
    Vec3 pos{};
    Vec3 pos2{};
    std::pair<int, int> measuredFor_{};  // the screen panelSize was measured on
};

}  // namespace wr
