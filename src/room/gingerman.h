#pragma once
// The gingerbread man waking up in three animated stages. Each stage's object carries
// its own component and animation controller: a tap sets the controller's parameter,
// and the end of the clip calls back here to hand over to the next stage. The chain
// keeps nothing; the item restore decides where it stands at scene start.

#include "engine/registry.h"

namespace wr {

class Gingerman : public Component {
public:
    static constexpr const char* kStage2Parameter = "isGinger02";
    static constexpr const char* kStage3Parameter = "isGinger03";

    static void describe(Registry& registry);

    void anim_after01();
    void tap_gingerman02();
    void anim_after02();
    void tap_gingerman03();
    void anim_after03();

    ObjectRef objGingerman_02;
    ObjectRef objGingerman_03;
    ObjectRef objImgBG2_0_10;
    ObjectRef objImgUp_cat02;
    ObjectRef objBtnGet_key01;
    ObjectRef objImgUP_circle07;

private:
    void startAnimation(const char* parameter);
};

}  // namespace wr
