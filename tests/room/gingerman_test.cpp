// The gingerbread man: three stages chained by their animations' end events, the
// second and third started by a tap that sets a parameter of the stage's controller.

#include "room_fixture.h"

namespace wr::testing {
namespace {

constexpr float kClip = 0.5f;  // every stage's clip, 30 frames
constexpr int kClipFrames = 30;

// A clip that calls END_EVENT when it finishes; entered at once, or only when PARAMETER
// turns true (until then the stage idles).
std::unique_ptr<Animator> stageAnimator(const char* endEvent, const char* parameter) {
    auto animator = std::make_unique<Animator>();
    AnimState play{.name = "play", .clip = {}, .next = ""};
    play.clip.duration = kClip;
    play.clip.offset = {{0.f, {0, 0}}, {kClip, {0, 40}}};
    play.clip.events = {{kClip, endEvent}};
    animator->states.push_back(play);
    if (parameter) {
        AnimState idle{.name = "idle", .clip = {}, .next = ""};
        idle.clip.loop = true;
        animator->states.push_back(idle);
        animator->transitions.push_back(Transition{.from = "idle", .to = "play", .when = parameter});
        animator->parameters[parameter] = false;
        animator->defaultState = "idle";
    } else {
        animator->defaultState = "play";
    }
    return animator;
}

struct GingermanTest : RoomTest {
    Scene* scene = nullptr;
    Object* stage[4] = {};  // 1 to 3
    const char* const finalState[4] = {"objImgBG2_0_10", "objImgUp_cat02", "objBtnGet_key01", "objImgUP_circle07"};

    void SetUp() override {
        auto built = std::make_unique<Scene>("GameScene");
        scene = built.get();
        struct Stage {
            const char* name;
            const char* endEvent;
            const char* parameter;
            const char* tap;
        };
        const Stage stages[] = {
            {"objBtn_gingerman_ani01", "anim_after01", nullptr, nullptr},
            {"objGingerman_02", "anim_after02", "isGinger02", "tap_gingerman02"},
            {"objGingerman_03", "anim_after03", "isGinger03", "tap_gingerman03"},
        };
        for (int i = 0; i < 3; ++i) {
            Object& o = built->create(stages[i].name);
            o.setShown(false);
            o.setTakesTaps(true);
            o.setAnimator(stageAnimator(stages[i].endEvent, stages[i].parameter));
            if (stages[i].tap) o.button().emplace().bindings.push_back(Binding{"gingerman", stages[i].tap, "", "", {}});
            stage[i + 1] = &o;
        }
        for (const char* name : finalState) built->create(name).setShown(false);
        for (int i = 1; i <= 3; ++i) bindByName(attach(*stage[i], "gingerman"), *built);
        start(std::move(built));
        frames(1);
    }

    bool shown(const char* name) { return scene->all(name).front()->shown(); }
    void expectOnly(int shownStage) {
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(stage[i]->shown(), i == shownStage) << "stage " << i;
        for (const char* name : finalState) EXPECT_EQ(shown(name), shownStage == 0) << name;
    }
};

TEST_F(GingermanTest, TheChainRunsFromTheFirstStageToTheKeyAndAgainWhenReplayed) {
    for (int round = 0; round < 2; ++round) {  // a scene start shows stage 1 again
        SCOPED_TRACE(round);
        for (const char* name : finalState) scene->all(name).front()->setShown(false);
        stage[1]->setShown(true);
        frames(kClipFrames + 1);  // the first frame plays the clip at time 0
        expectOnly(2);

        frames(kClipFrames * 3);  // stage 2 waits for its tap
        expectOnly(2);
        engine->press(*stage[2]);
        frames(kClipFrames + 1);
        expectOnly(3);

        engine->press(*stage[3]);
        frames(kClipFrames + 1);
        expectOnly(0);
    }
}

TEST_F(GingermanTest, TapsWhileAStagePlaysDoNotRestartIt) {
    stage[1]->setShown(true);
    frames(kClipFrames + 1);
    engine->press(*stage[2]);
    frames(kClipFrames / 2);
    engine->press(*stage[2]);
    engine->press(*stage[2]);
    frames(kClipFrames / 2 + 1);
    expectOnly(3);
    EXPECT_TRUE(host.log.lines().empty()) << host.log.lines().front();
}

}  // namespace
}  // namespace wr::testing
