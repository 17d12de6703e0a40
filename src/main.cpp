// witchroom: the game's executable.

#include <iostream>

#include "app/explore_run.h"
#include "app/options.h"
#include "app/version.h"
#include "game/components.h"
#include "game/explore_rules.h"
#include "hosts/desktop/app.h"
#include "sim/ad_overlay.h"

int main(int argc, char** argv) {
    wr::Options options;
    std::string error;
    // Starting at argv + 1 leaves out the program's own name. A bad command line ends with status
    // 2 and the usage on stderr.
    if (!wr::parseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::cerr << "witchroom: " << error << "\n" << wr::usage();
        return 2;
    }
    // Asked before the version, so with both options set only the usage is printed.
    if (options.help) {
        std::cout << wr::usage();
        return 0;
    }
    if (options.version) {
        std::cout << "witchroom " << WR_VERSION << "\n";
        return 0;
    }
    wr::Registry registry;
    // Both run modes below take this registry, so registration comes first.
    wr::registerGameComponents(registry);
    wr::registerAdOverlay(registry);
    if (options.explore) return wr::runExplore(options, registry, wr::gameExploreRules(), wr::assetFolder(options));
    return wr::runApp(options, registry);
}
