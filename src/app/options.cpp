/*
 * Turns the command line into an Options value and holds the help text. parseOptions() first walks
 * the arguments from left to right, checking each value as it is read, and then checks the rules
 * that join several options, so these do not depend on the order in which the options were
 * written. parseInts() and bound() do the number reading for it. The first problem found ends the
 * parse with a message in the error text.
 */
#include "app/options.h"

#include <sstream>

#include "base/numbers.h"
#include "engine/screen_check.h"
#include "engine/services.h"
#include "sim/sim_ads.h"

namespace wr {

namespace {

// Splits at each separator and reads every piece as an integer: "540x960" with 'x' gives 540 and
// 960. The number of pieces is left to the caller to check. On failure OUT still holds the pieces
// read before the bad one, so it is of use only after true.
bool parseInts(const std::string& text, char separator, std::vector<int>& out) {
    out.clear();
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        // With no separator left, the piece runs to the end of the text; it is still parsed before
        // the loop returns.
        const std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const auto value = parseInteger<int>(part);
        if (!value) return false;
        out.push_back(*value);
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// The explorer's bounds: a whole number from 1 to MOST. The most is a day, a tebibyte:
// past any bound a machine could keep, and far from overflowing once in bytes.
constexpr long kMostSeconds = 86400;
constexpr long kMostMiB = 1 << 20;
std::optional<long> bound(const std::string& text, long most) {
    // Text that is no number and a number out of range both give nullopt, so the caller has one
    // message for the two. For a most of 86400, "86400" passes while "0" and "86401" do not.
    const auto n = parseInteger<long>(text);
    return n && *n >= 1 && *n <= most ? n : std::nullopt;
}

}  // namespace

// The defaults and limits named here are plain text and do not follow the constants, so a change
// to a default, a limit or the accepted options has to be repeated by hand.
std::string usage() {
    return "usage: witchroom [options]\n"
           "  --help                 print this help and exit\n"
           "  --version              print the version and exit\n"
           "  --headless             no window and no audio device; a virtual clock of exactly\n"
           "                         1/60 s per frame (needs --script)\n"
           "  --script FILE          run an automation script (FILE - reads standard input line\n"
           "                         by line and answers every command on standard output)\n"
           "  --scene NAME           start on scene NAME instead of TitleScene\n"
           "  --screen WxH           the screen (a window, a phone) in pixels, default 540x960;\n"
           "                         one wider than 3:4 shows the game in a centred 3:4 frame\n"
           "  --safe-area X,Y,W,H    the safe area the game sees, in pixels from the lower-left\n"
           "                         corner (default: the whole screen)\n"
           "  --save PATH            keep the progress in PATH instead of the data folder's progress.db\n"
           "  --data DIR             use DIR as the user data folder (log.txt, analytics.jsonl,\n"
           "                         raster-cache/)\n"
           "  --no-raster-cache      draw every picture from its SVG at each start, keeping none\n"
           "                         in the data folder's raster-cache/\n"
           "  --font PATH            render texts with the font file PATH\n"
           "  --assets DIR           read scenes, sprites and sounds from DIR\n"
           "  --offline, --online    force the network to be unreachable or reachable\n"
           "  --ads SETTINGS         the simulated ad network, comma-separated: fill=F (share of\n"
           "                         requests that fill, 0 to 1, default 1), load=S (seconds a\n"
           "                         load takes, default 1), reward=S (rewarded countdown,\n"
           "                         default 5), skip=S (rewarded close button after S, default\n"
           "                         0; closed before the countdown ends, it earns nothing),\n"
           "                         close=S (interstitial close button after S, default 1),\n"
           "                         order=reward-first|close-first (an earned reward reported\n"
           "                         before or after the close), fail=all|none, seed=N, type=T,\n"
           "                         amount=A\n"
           "  --mute                 start with every sound off (the sound switch turns it back on)\n"
           "  --lang ja|en           speak Japanese or English for this run (default: the language\n"
           "                         chosen in the menu, else the device's; scripts and --headless\n"
           "                         runs speak Japanese)\n"
           "  --check-scenes         validate every scene file and sprite, exit 0 or 2; lists the\n"
           "                         texts that have no translation yet\n"
           "  --list-texts           print every text the player reads in the scene files, with\n"
           "                         its file and line (scripts/lang-extract makes the catalogue)\n"
           "  --explore              play every state reachable from an empty save headless; report\n"
           "                         soft-locks, dead ends and the shortest playthrough; exit 0 or 1\n"
           "  --explore-out DIR      with --explore: write DIR/playthrough.script and a\n"
           "                         DIR/softlock-N.script for each soft-lock\n"
           "  --explore-report FILE  with --explore: write the whole report as JSON\n"
           "  --chart FILE.svg       with --explore: draw the puzzle dependency chart (Graphviz)\n"
           "  --explore-time SECONDS with --explore: stop after SECONDS (default 600) and report\n"
           "                         what was explored so far as incomplete\n"
           "  --explore-memory MIB   with --explore: stop once the states kept take MIB MiB\n"
           "                         (default 2048) and report what was explored so far\n"
           "  --watch                reload the running scene when a scene file, sprite or sound\n"
           "                         under the assets folder changes; errors show in the title\n"
           "exit status: 0 success; 1 a script expectation failed; 2 bad usage, script or scene\n";
}

// Fills O as it goes, so after false it may hold the options that came before the bad one. An
// option with a value that is given twice keeps the later value. Fields whose option is absent are
// not touched, which leaves the defaults of Options in force.
bool parseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    std::vector<int> safeArea;  // as written, checked once the screen is known
    std::string safeAreaText;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value of the current option and moves i past it, so the
        // loop does not read it as an option. An empty argument counts as missing, which lets an
        // empty string in Options mean "not given" further down. A lone dash is accepted, as
        // "--script -" needs.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = "option " + a + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        std::string v;
        std::vector<int> n;
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--headless") o.headless = true;
        else if (a == "--check-scenes") o.checkScenes = true;
        else if (a == "--mute") o.mute = true;
        else if (a == "--explore") o.explore = true;
        else if (a == "--watch") o.watch = true;
        else if (a == "--explore-out") { if (!value(o.exploreOut)) return false; }
        else if (a == "--explore-report") { if (!value(o.exploreReport)) return false; }
        else if (a == "--chart") { if (!value(o.chart)) return false; }
        else if (a == "--explore-time") {
            if (!value(v)) return false;
            // Assigns and tests in one step: the condition looks at whether the optional holds a
            // number, not at the number itself. On failure the field is left empty.
            if (!(o.exploreSeconds = bound(v, kMostSeconds))) {
                error = "bad value for --explore-time: " + v + " (whole seconds, 1 to " +
                        std::to_string(kMostSeconds) + ")";
                return false;
            }
        }
        else if (a == "--explore-memory") {
            if (!value(v)) return false;
            if (!(o.exploreMiB = bound(v, kMostMiB))) {
                error = "bad value for --explore-memory: " + v + " (MiB, 1 to " + std::to_string(kMostMiB) + ")";
                return false;
            }
        }
        else if (a == "--offline") o.network = 0;
        else if (a == "--online") o.network = 1;
        else if (a == "--no-raster-cache") o.rasterCache = false;
        else if (a == "--list-texts") o.listTexts = true;
        else if (a == "--lang") {
            if (!value(v)) return false;
            o.language = languageFromCode(v);
            if (!o.language) {
                error = "bad value for --lang: " + v + " (ja or en)";
                return false;
            }
        }
        else if (a == "--script") { if (!value(o.script)) return false; }
        else if (a == "--scene") { if (!value(o.scene)) return false; }
        else if (a == "--save") { if (!value(o.save)) return false; }
        else if (a == "--data") { if (!value(o.data)) return false; }
        else if (a == "--font") { if (!value(o.font)) return false; }
        else if (a == "--assets") { if (!value(o.assets)) return false; }
        else if (a == "--ads") {
            if (!value(o.ads)) return false;
            // Parsed here only so that a mistake is reported with the other usage errors. The
            // result is dropped and o.ads keeps the text; the parser itself fills in the error.
            SimAdSettings settings;
            if (!parseSimAdSettings(o.ads, settings, error)) return false;
        }
        else if (a == "--screen") {
            if (!value(v)) return false;
            // Both ends of the range are allowed. The figures in the message below are written
            // out, so they must be changed along with the two constants.
            const auto side = [](int pixels) { return pixels >= kSmallestScreenSide && pixels <= kLargestScreenSide; };
            // The size test has to come before n[0] and n[1] are read, since a lone number gives
            // one entry. "540x960x2" parses too, but into three entries, and is refused here.
            if (!parseInts(v, 'x', n) || n.size() != 2 || !side(n[0]) || !side(n[1])) {
                error = "bad value for --screen: " + v + " (WxH, 16 to 8192 pixels each)";
                return false;
            }
            o.screen = std::pair{n[0], n[1]};
        } else if (a == "--safe-area") {
            if (!value(v)) return false;
            if (!parseInts(v, ',', n) || n.size() != 4) {
                error = "bad value for --safe-area: " + v + " (X,Y,W,H in pixels)";
                return false;
            }
            // Whether the area fits is not decided yet, because --screen may still follow. The
            // text is kept for the message and the integers for the check after the loop.
            safeAreaText = v;
            safeArea = n;
            o.safeArea = Rect{float(n[0]), float(n[1]), float(n[2]), float(n[3])};
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    // These options only shape an exploration, so giving one without --explore is an error and not
    // silently ignored. A string counts as given when it is not empty, a bound when its optional
    // is set.
    if ((!o.exploreOut.empty() || !o.exploreReport.empty() || !o.chart.empty() || o.exploreSeconds || o.exploreMiB) &&
        !o.explore) {
        error = "options --explore-out, --explore-report, --explore-time, --explore-memory and --chart need --explore";
        return false;
    }
    if (o.watch && o.explore) {
        error = "option --watch does not take --explore";
        return false;
    }
    if (o.explore && !o.script.empty()) {
        error = "option --explore does not take --script";
        return false;
    }
    // A headless run has no player, so something else must drive it or end it: a script, the
    // explorer, or one of the modes that check, list or print. "--headless --version" therefore
    // passes, while "--headless --mute" does not.
    if (o.headless && o.script.empty() && !o.checkScenes && !o.explore && !o.listTexts && !o.help && !o.version) {
        error = "option --headless needs --script";
        return false;
    }
    // Against the screen it applies to, the default one too: a safe area off screen
    // leaves the game nowhere to lay itself out.
    if (!safeArea.empty()) {
        // A default ScreenInfo supplies the size when --screen is absent. With "--screen
        // 1080x1920" an area of 0,0,1080,1920 is measured against that screen, whichever of the
        // two options came first; without it, the same area is measured against the default size.
        const ScreenInfo fallback;
        const auto [width, height] = o.screen.value_or(std::pair{fallback.width, fallback.height});
        // The result is empty when the area fits, and otherwise holds the reason that ends the
        // message.
        if (auto why = safeAreaMisfit(safeArea[0], safeArea[1], safeArea[2], safeArea[3], width, height)) {
            error = "bad value for --safe-area: " + safeAreaText + " does not fit the " + std::to_string(width) + "x" +
                    std::to_string(height) + " screen" + (o.screen ? "" : " (the default: --screen gives another)") +
                    ": " + *why;
            return false;
        }
    }
    return true;
}

}  // namespace wr
