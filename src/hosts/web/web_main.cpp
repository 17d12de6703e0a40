// witchroom in the browser: the game's components handed to the browser host.

#include <string>
#include <vector>

#include "engine/registry.h"
#include "game/components.h"
#include "hosts/web/web_app.h"
#include "sim/ad_overlay.h"

int main(int argc, char** argv) {
    // main returns while the page plays on: the registry outlives it.
    static wr::Registry registry;
    wr::registerGameComponents(registry);
    wr::registerAdOverlay(registry);
    return wr::startInPage(std::vector<std::string>(argv + 1, argv + argc), registry);
}
