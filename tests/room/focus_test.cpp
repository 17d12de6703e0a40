// Close-up views: opening each close-up by its name, names that open nothing, closing
// everything, switching rooms, and the two-part bill sound.

#include <vector>

#include "room/change_action.h"
#include "room_fixture.h"

namespace wr::testing {
namespace {

// Every close-up by the name its spot's button passes, and the field that holds it.
struct Named {
    const char* upName;
    const char* field;
};
// The order of the rows matters: shownCloseUps() reports in this order, so a test that expects two
// open close-ups must list them as they stand here.
constexpr Named kCloseUps[] = {
    {"baket", "objUp0_1"},     {"mirror01", "objUp0_2"},  {"door01", "objUp0_3"},    {"mirror05", "objUp1_1"},
    {"rose", "objUp1_2"},      {"freez", "objUp1_3"},     {"bone", "objUp2_1"},      {"mirror04", "objUp2_2"},
    {"pump", "objUp2_3"},      {"fire", "objUp2_4"},      {"mirror02", "objUp3_1"},  {"mirror03", "objUp3_2"},
    {"flask", "objUp3_3"},     {"broom", "objUp3_4"},     {"nabe", "objUp3_5"},      {"wand", "objUp2_0_1"},
    {"circle", "objUp2_0_2"},  {"cat", "objUp2_0_3"},     {"plant", "objUp2_1_1"},   {"exit", "objUp2_1_2"},
    {"nob", "objUp2_1_3"},     {"brash", "objUp2_2_1"},   {"sissor", "objUp2_3_1"},  {"snake", "objUp2_3_2"},
    {"doorGK", "objGK_door"},  {"roseGK", "objGK_rose"},  {"freezGK", "objGK_freez"},
};
// RoomChange "1" shows these four together and "0" hides them together; being in the first room is
// checked as none of them being shown.
constexpr const char* kSecondRoom[] = {"objBG2_0", "objBG2_1", "objBG2_2", "objBG2_3"};

// One FocusAction on a scene of objects bound by name. The two pointers are borrowed: start()
// hands the scene to the engine, which owns it from then on.
struct FocusTest : RoomTest {
    Scene* scene = nullptr;
    Component* focus = nullptr;

    void SetUp() override {
        auto built = std::make_unique<Scene>("GameScene");
        // Taken before the move below; moving the unique_ptr leaves the scene at the same address,
        // so the pointer still holds afterwards.
        scene = built.get();
        Object& manager = built->create("GameManager");
        manager.setSoundSource(true);
        focus = &attach(manager, "FocusAction");
        bindByName(*focus, *built);  // everything hidden to begin with: the wall view
        // Binding made these two hidden like the rest, but the wall view has both arrows showing,
        // so they are switched on by hand.
        for (const char* button : {"objBtnL", "objBtnR"}) object(button).setShown(true);
        set(*focus, "seBillbreak", SoundClip{"se_bill_break"});
        set(*focus, "seBillpocket", SoundClip{"se_bill_pocket"});
        start(std::move(built));
        frames(1);
    }

    // The name must belong to an object SetUp made, since front() on an empty list is undefined.
    Object& object(const char* name) { return *scene->all(name).front(); }
    bool shown(const char* name) { return object(name).shown(); }
    // Collects the fields whose objects are shown, in table order and not in the order they were
    // opened. Comparing the whole list also catches a close-up that should have stayed shut.
    std::vector<std::string> shownCloseUps() {
        std::vector<std::string> out;
        for (const Named& c : kCloseUps)
            if (shown(c.field)) out.push_back(c.field);
        return out;
    }
    void expectWallView() {
        EXPECT_TRUE(shownCloseUps().empty());
        EXPECT_FALSE(shown("objBtnD"));
        EXPECT_TRUE(shown("objBtnL"));
        EXPECT_TRUE(shown("objBtnR"));
    }
    void expectCloseUpButtons() {
        EXPECT_TRUE(shown("objBtnD"));
        EXPECT_FALSE(shown("objBtnL"));
        EXPECT_FALSE(shown("objBtnR"));
    }
};

// No frame runs between a call and its checks, so opening and closing must take effect within the
// call itself. Each round ends in the wall view, where the next one starts.
TEST_F(FocusTest, EachNameOpensItsOwnCloseUpAndTheBackButtonClosesIt) {
    for (const Named& c : kCloseUps) {
        SCOPED_TRACE(c.upName);
        call(*focus, "FocusChange", c.upName);
        EXPECT_EQ(shownCloseUps(), std::vector<std::string>{c.field});
        expectCloseUpButtons();
        call(*focus, "FocusDown");
        expectWallView();
    }
}

// What a painter draws ahead first: the close-ups that the spots of the wall in view open,
// in the room in view; none while a close-up is open (its spots lead elsewhere).
TEST_F(FocusTest, TheViewsAheadAreTheCloseUpsOfTheWallInViewThenOfTheWallsBesideInTheRoomInView) {
    // Attached to the same object as the FocusAction, after the scene has started. No panels are
    // bound and the test runs no frames, so pageNo stays what the loop writes. The cast to a
    // reference throws if the registry made another type.
    auto& carousel = dynamic_cast<ChangeAction&>(attach(object("GameManager"), "ChangeAction"));
    // Starts from an empty list each time and keeps the order found, because the order is what the
    // cases check.
    auto views = [&] {
        std::vector<const Object*> found;
        focus->viewsAhead(found);
        std::vector<std::string> names;
        for (const Object* view : found) names.push_back(view->name());
        return names;
    };
    // The walls form a ring: for wall 3 the next is 0 and the one before is 2, hence objUp3_*,
    // objUp0_*, objUp2_*. In room "1" the middle digit is the wall, as in objUp2_3_1. The objGK_*
    // locks are in none of the lists.
    struct Case {
        const char* room;
        int wall;
        std::vector<std::string> views;
    };
    // The wall in view's close-ups, then the next wall's, then the one before's.
    const Case cases[] = {
        {"0", 0, {"objUp0_1", "objUp0_2", "objUp0_3", "objUp1_1", "objUp1_2", "objUp1_3", "objUp3_1", "objUp3_2",
                  "objUp3_3", "objUp3_4", "objUp3_5"}},
        {"0", 2, {"objUp2_1", "objUp2_2", "objUp2_3", "objUp2_4", "objUp3_1", "objUp3_2", "objUp3_3", "objUp3_4",
                  "objUp3_5", "objUp1_1", "objUp1_2", "objUp1_3"}},
        {"0", 3, {"objUp3_1", "objUp3_2", "objUp3_3", "objUp3_4", "objUp3_5", "objUp0_1", "objUp0_2", "objUp0_3",
                  "objUp2_1", "objUp2_2", "objUp2_3", "objUp2_4"}},
        {"1", 0, {"objUp2_0_1", "objUp2_0_2", "objUp2_0_3", "objUp2_1_1", "objUp2_1_2", "objUp2_1_3", "objUp2_3_1",
                  "objUp2_3_2"}},
        {"1", 2, {"objUp2_2_1", "objUp2_3_1", "objUp2_3_2", "objUp2_1_1", "objUp2_1_2", "objUp2_1_3"}},
        // back from the second room
        {"0", 1, {"objUp1_1", "objUp1_2", "objUp1_3", "objUp2_1", "objUp2_2", "objUp2_3", "objUp2_4", "objUp0_1",
                  "objUp0_2", "objUp0_3"}},
    };
    // The cases share one scene and run in order, so the last leaves room "0" and wall 1 in place
    // for the checks after the loop, which use cases[5].
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("room ") + c.room + ", wall " + std::to_string(c.wall));
        call(*focus, "RoomChange", c.room);
        // Written directly instead of turning the carousel, so the wall changes at once with no
        // slide to wait for.
        carousel.pageNo = c.wall;
        EXPECT_EQ(views(), c.views);
    }
    call(*focus, "FocusChange", "rose");
    EXPECT_TRUE(views().empty());
    // Closing brings the same list back, so opening a close-up loses neither the room nor the
    // wall.
    call(*focus, "FocusDown");
    EXPECT_EQ(views(), cases[5].views);
}

TEST_F(FocusTest, AnUnknownNameOpensNothingButStillOffersTheWayBack) {
    // Near misses of real names: another case, a space before or after, a number past mirror05,
    // and the empty string. Names match exactly, with no trimming.
    for (const char* name : {"Baket", "DOORGK", "", "mirror06", " rose", "rose "}) {
        SCOPED_TRACE(name);
        call(*focus, "FocusChange", name);
        EXPECT_TRUE(shownCloseUps().empty());
        expectCloseUpButtons();
        call(*focus, "FocusDown");
        expectWallView();
    }
}

TEST_F(FocusTest, ALockOpenedFromItsCloseUpLiesOverItAndBothCloseTogether) {
    call(*focus, "FocusChange", "door01");
    // A second FocusChange without a FocusDown between leaves the first close-up open; one
    // FocusDown then closes both.
    call(*focus, "FocusChange", "doorGK");
    EXPECT_EQ(shownCloseUps(), (std::vector<std::string>{"objUp0_3", "objGK_door"}));
    call(*focus, "FocusDown");
    expectWallView();
    call(*focus, "FocusDown");  // in the wall view it changes nothing
    expectWallView();
}

TEST_F(FocusTest, RoomChangeSwitchesTheBackgroundsAndOnlyOneAndZeroDoAnything) {
    struct Case {
        const char* argument;
        bool fade, secondRoom, doorCloseUp, backButton;
    };
    // Each starts inside the door's close-up, from the first room.
    const Case cases[] = {
        {"1", true, true, false, false},   // through the door: back to the wall view
        {"0", true, false, true, true},    // the close-up and its back button stay
        {"2", false, false, true, true},
        {"-1", false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        // Closes what the previous case left open, as three of the four cases end inside the
        // door's close-up.
        call(*focus, "FocusDown");
        // Hidden by hand so that a fade shown by an earlier case cannot be taken for this one's.
        object("objImg_Fade").setShown(false);
        call(*focus, "FocusChange", "door01");
        call(*focus, "RoomChange", c.argument);
        EXPECT_EQ(shown("objImg_Fade"), c.fade);
        for (const char* background : kSecondRoom) EXPECT_EQ(shown(background), c.secondRoom) << background;
        EXPECT_EQ(shown("objUp0_3"), c.doorCloseUp);
        EXPECT_EQ(shown("objBtnD"), c.backButton);
        EXPECT_EQ(shown("objBtnL"), !c.backButton);
        EXPECT_EQ(shown("objBtnR"), !c.backButton);
        // Back to the first room before the next case: "2" and "-1" change nothing, so a second
        // room left open would fail their background checks.
        if (c.secondRoom) {
            call(*focus, "RoomChange", "0");
            for (const char* background : kSecondRoom) EXPECT_FALSE(shown(background)) << background;
        }
    }
}

// The two breaks are 6 frames apart and each pocket sound is due 15 frames after its own break, at
// frames 15 and 21. The second call must neither cancel nor postpone the first one's pocket sound.
TEST_F(FocusTest, EachBillBreakIsFollowedByItsOwnPocketSoundAQuarterSecondLater) {
    const std::string breakSound = "se_bill_break", pocket = "se_bill_pocket";
    call(*focus, "Billbreak");
    frames(6);
    call(*focus, "Billbreak");
    frames(8);
    // 14 frames in, or 0.233 s after the first break: both breaks have played and no pocket sound
    // is due yet.
    EXPECT_EQ(host.audio.played(), (std::vector<std::string>{breakSound, breakSound}));
    frames(1);  // 15 frames: a quarter second after the first
    EXPECT_EQ(host.audio.played(), (std::vector<std::string>{breakSound, breakSound, pocket}));
    frames(6);
    EXPECT_EQ(host.audio.played(), (std::vector<std::string>{breakSound, breakSound, pocket, pocket}));
    EXPECT_FALSE(shown("objHintUpdate"));
    // Takes effect within the call, as no frame runs before the check.
    call(*focus, "HintUpdate2");
    EXPECT_TRUE(shown("objHintUpdate"));
}

}  // namespace
}  // namespace wr::testing
