/*
 * Walks a figure through its stages by hiding one object and showing the next, until the last step
 * brings up the wall, the cat, the key's button and the circle together. The tap methods just
 * raise an animator parameter; the anim_after methods do the swaps. Everything acts on the object
 * that carries the component, so each stage's own component needs its references filled in.
 */
#include "room/gingerman.h"

namespace wr {

void Gingerman::describe(Registry& registry) {
    registry.add<Gingerman>("gingerman")
        .field("objGingerman_02", &Gingerman::objGingerman_02, "stage 2 of the figure")
        .field("objGingerman_03", &Gingerman::objGingerman_03, "stage 3 of the figure")
        .field("objImgBG2_0_10", &Gingerman::objImgBG2_0_10, "second room's wall 0 in the final state")
        .field("objImgUp_cat02", &Gingerman::objImgUp_cat02, "the cat holding the key")
        .field("objBtnGet_key01", &Gingerman::objBtnGet_key01, "the key's pickup button")
        .field("objImgUP_circle07", &Gingerman::objImgUP_circle07, "the circle close-up in the final state")
        .op("anim_after01", &Gingerman::anim_after01, "end of stage 1: hands over to stage 2")
        .op("tap_gingerman02", &Gingerman::tap_gingerman02, "starts stage 2's animation")
        .op("anim_after02", &Gingerman::anim_after02, "end of stage 2: hands over to stage 3")
        .op("tap_gingerman03", &Gingerman::tap_gingerman03, "starts stage 3's animation")
        .op("anim_after03", &Gingerman::anim_after03, "end of stage 3: the cat with the key");
}

void Gingerman::anim_after01() {
    self().hide();
    objGingerman_02.show();
}

void Gingerman::tap_gingerman02() { startAnimation(kStage2Parameter); }

// Runs on the stage 2 object's component, so self() is stage 2 here and objGingerman_03 must be
// set on that component.
void Gingerman::anim_after02() {
    self().hide();
    objGingerman_03.show();
}

void Gingerman::tap_gingerman03() { startAnimation(kStage3Parameter); }

void Gingerman::anim_after03() {
    self().hide();
    objImgBG2_0_10.show();
    objImgUp_cat02.show();
    objBtnGet_key01.show();
    objImgUP_circle07.show();
}

// Setting a parameter that is already true changes nothing, so impatient taps while the
// stage plays do not restart it.
void Gingerman::startAnimation(const char* parameter) {
    // An object without an animator ignores the tap.
    if (Animator* animator = object().animator()) animator->setBool(parameter, true);
}

}  // namespace wr
