/*
 * Runs parseOptions on argument lists given in code and checks both outcomes: the values that land
 * in an Options, and the text left in the error string when it returns false. The refused lists
 * sit in a table that pairs each with the start of its message.
 */
#include <gtest/gtest.h>

#include "app/options.h"

namespace wr {
namespace {

TEST(Options, GoodCommandLines) {
    Options o;
    std::string err;
    // The safe area fits only the screen given here: 102 + 2202 = 2304 is within 2436, but far
    // past the default height of 960.
    ASSERT_TRUE(parseOptions({"--headless", "--script", "-", "--screen", "1125x2436", "--safe-area", "0,102,1125,2202",
                              "--scene", "EndScene", "--offline", "--mute", "--no-raster-cache"},
                             o, err))
        << err;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "-");
    EXPECT_EQ(o.screen, (std::pair{1125, 2436}));
    EXPECT_EQ(o.safeArea, (Rect{0, 102, 1125, 2202}));
    EXPECT_EQ(o.scene, "EndScene");
    EXPECT_EQ(o.network, 0);
    EXPECT_TRUE(o.mute);
    // A fresh Options holds the opposite value, so the check above can't pass on a default.
    EXPECT_FALSE(Options{}.mute);
    EXPECT_FALSE(o.rasterCache);
    EXPECT_TRUE(Options{}.rasterCache);

    Options whole;  // the whole default screen, to the last pixel
    // 0 + 540 equals the width and is accepted; the table below has 541 refused.
    ASSERT_TRUE(parseOptions({"--safe-area", "0,0,540,960"}, whole, err)) << err;
    EXPECT_EQ(whole.safeArea, (Rect{0, 0, 540, 960}));
}

TEST(Options, BadCommandLinesNameTheOption) {
    // Two rows guard the arithmetic: 2147483647 + 2147483647 wraps to -2 in 32 bits, which would
    // pass for fitting, and 2147483648 is one past what a 32-bit int holds.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--fly"}, "unknown option --fly"},
        {{"--screen", "wide"}, "bad value for --screen: wide"},
        {{"--screen", "0x100"}, "bad value for --screen: 0x100"},
        {{"--screen", "100x100x3"}, "bad value for --screen: 100x100x3"},
        {{"--safe-area", "1,2,3"}, "bad value for --safe-area: 1,2,3"},
        {{"--screen", "100x100", "--safe-area", "0,0,200,100"}, "bad value for --safe-area"},
        // Against the default screen when none is given, and against the one given, wherever it stands.
        {{"--safe-area", "0,0,541,960"},
         "bad value for --safe-area: 0,0,541,960 does not fit the 540x960 screen (the default: --screen gives "
         "another): X + WIDTH, 0 + 541, is past the screen's width 540"},
        {{"--safe-area", "2147483647,0,2147483647,10", "--screen", "100x100"},
         "bad value for --safe-area: 2147483647,0,2147483647,10 does not fit the 100x100 screen: X + WIDTH, "
         "2147483647 + 2147483647, is past the screen's width 100"},
        {{"--safe-area", "0,2147483647,10,2147483647"}, "bad value for --safe-area: 0,2147483647,10,2147483647 does not fit"},
        {{"--safe-area", "-1,0,10,10"}, "bad value for --safe-area: -1,0,10,10 does not fit the 540x960 screen (the "
                                        "default: --screen gives another): X -1 is below 0"},
        {{"--safe-area", "0,0,10,0"}, "bad value for --safe-area: 0,0,10,0 does not fit"},
        {{"--safe-area", "0,0,10,2147483648"}, "bad value for --safe-area: 0,0,10,2147483648 (X,Y,W,H in pixels)"},
        {{"--script"}, "option --script needs a value"},
        {{"--headless"}, "option --headless needs --script"},
    };
    for (auto& [args, message] : cases) {
        // Fresh for each row, so no screen or flag carries over from the row before.
        Options o;
        std::string err;
        EXPECT_FALSE(parseOptions(args, o, err)) << args.front();
        // rfind from position 0 matches only at the start, so a row may leave off the message's
        // tail.
        EXPECT_EQ(err.rfind(message, 0), 0u) << "got: " << err;
    }
}

}  // namespace
}  // namespace wr
