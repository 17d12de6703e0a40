#pragma once
// The command line of witchroom.

#include <optional>
#include <string>
#include <vector>

#include "base/types.h"
#include "engine/translation.h"

namespace wr {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool checkScenes = false;
    bool mute = false;  // --mute: start with every sound off
    std::string script;  // a file, "-" for standard input, empty for none
    std::string scene = "TitleScene";
    std::optional<std::pair<int, int>> screen;  // --screen WxH
    std::optional<Rect> safeArea;               // --safe-area X,Y,W,H (pixels, origin lower-left)
    std::string save;                           // --save PATH: another progress file
    std::string font;                           // --font PATH
    std::string assets;                         // --assets DIR: another asset folder (tests)
    std::string data;                           // --data DIR: another user data folder (tests)
    int network = -1;                           // --offline 0, --online 1
    std::string ads;                            // --ads SETTINGS for the simulated ad network
    bool rasterCache = true;                    // --no-raster-cache: draw every picture at each start
    bool explore = false;                       // --explore: every reachable state, soft-locks
    std::string exploreOut;                     // --explore-out DIR: its scripts
    std::string exploreReport;                  // --explore-report FILE.json
    std::string chart;                          // --chart FILE.svg: the puzzle dependency chart
    std::optional<long> exploreSeconds;         // --explore-time SECONDS: the explorer's time bound
    std::optional<long> exploreMiB;             // --explore-memory MIB: what its states may keep
    bool watch = false;                         // --watch: reload changed scene files, sprites, sounds
    std::optional<Language> language;           // --lang ja|en: this run's language, whatever the settings say
    bool listTexts = false;                     // --list-texts: every text the player reads, for the catalogue
};

// False with ERROR naming the option ("unknown option --x", "bad value for --screen: 0x0").
bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error);
std::string usage();

}  // namespace wr
