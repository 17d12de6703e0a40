#include <gtest/gtest.h>

#include "app/options.h"

namespace wr {
namespace {

TEST(Options, GoodCommandLines) {
    Options o;
    std::string err;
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
    EXPECT_FALSE(Options{}.mute);
    EXPECT_FALSE(o.rasterCache);
    EXPECT_TRUE(Options{}.rasterCache);
}

TEST(Options, BadCommandLinesNameTheOption) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--fly"}, "unknown option --fly"},
        {{"--screen", "wide"}, "bad value for --screen: wide"},
        {{"--screen", "0x100"}, "bad value for --screen: 0x100"},
        {{"--screen", "100x100x3"}, "bad value for --screen: 100x100x3"},
        {{"--safe-area", "1,2,3"}, "bad value for --safe-area: 1,2,3"},
        {{"--screen", "100x100", "--safe-area", "0,0,200,100"}, "bad value for --safe-area"},
        {{"--script"}, "option --script needs a value"},
        {{"--headless"}, "option --headless needs --script"},
    };
    for (auto& [args, message] : cases) {
        Options o;
        std::string err;
        EXPECT_FALSE(parseOptions(args, o, err)) << args.front();
        EXPECT_EQ(err.rfind(message, 0), 0u) << "got: " << err;
    }
}

}  // namespace
}  // namespace wr
