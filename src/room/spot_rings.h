#pragma once
// "Where can I tap?": for a moment a soft ring glows around every spot of the current
// view that a tap would act on. The magnifier button in the top bar asks for it, and so
// does a long press on the wall view. A spot counts when a tap could reach it: shown,
// with a binding, and not covered by a panel; so the rings never give away anything
// hidden, and follow the player into close-ups and lock views by themselves.

#include <vector>

#include "engine/registry.h"

namespace wr {

class SpotRings : public Component {
public:
    static constexpr float kShowSeconds = 1.5f;
    static constexpr float kFadeInSeconds = 0.25f;
    static constexpr float kFadeOutSeconds = 0.5f;

    static void describe(Registry& registry);

    void update(float frameTime) override;
    void longPressed(float px, float py) override;

    // Shows the rings (again from the start when they are up already).
    void ShowSpots();

    ObjectRef objView;  // the wall view: the spots that lie in it glow
    Sprite sprRing;     // one ring, stretched to a spot's tap area and a little beyond

    // Working state: the seconds the rings have left, and the names of the spots ringed
    // now, in tree order, separated by spaces.
    float timeLeft = 0;
    std::string ringed;

private:
    void place();
    void hideRings();
    bool reachable(const Object& spot, const Rect& area) const;

    std::vector<ObjectRef> rings_;  // made as needed, under this component's object
};

}  // namespace wr
