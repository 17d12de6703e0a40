#pragma once
// Pulls a UI rectangle's anchors into the screen's safe area, once, when the rectangle
// comes to life: bars tied to the screen's edges end up below a notch and above a home
// indicator. A later rotation or resize does not move it again.

#include "engine/registry.h"

namespace wr {

class SafeAreaBounds : public Component {
public:
    static void describe(Registry& registry);

    void created() override;

private:
    void ApplySafeArea();

    ObjectRef target;
    // Kept for the scene data; no fitting reads them.
    Vec2 positionOffset;
    Vec2 sizeOffset;
};

}  // namespace wr
