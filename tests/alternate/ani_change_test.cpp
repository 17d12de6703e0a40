// AniChange: knows the bar once its scene starts, and its object goes away when the
// scene data says so, from the end of the fade clip or from a tap.

#include <gtest/gtest.h>

#include "alternate_fixture.h"

namespace wr::test {
namespace {

TEST(AniChange, FindsTheBarWhenTheSceneStarts) {
    AlternateRoom room;
    room.start();
    EXPECT_EQ(room.aniChange().itemList.lock().get(), &room.bar());
}

TEST(AniChange, TheFadeHidesItselfWhenItsClipEnds) {
    AlternateRoom room;
    room.start();
    Object& fade = room.object("objImg_FadeF");
    room.frames(20);
    EXPECT_TRUE(fade.shown()) << "a third of a second into the half-second fade";
    room.frames(20);
    EXPECT_FALSE(fade.shown());
}

TEST(AniChange, TappingTheFadeHidesIt) {
    AlternateRoom room;
    room.start();
    Object& fade = room.object("objImg_FadeF");
    room.engine->press(fade);
    EXPECT_FALSE(fade.shown());
}

}  // namespace
}  // namespace wr::test
