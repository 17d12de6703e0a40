#include "game/components.h"

#include "ads/register.h"
#include "alternate/register.h"
#include "hints/register.h"
#include "items/register.h"
#include "puzzles/register.h"
#include "room/register.h"
#include "scenes/register.h"

namespace wr {

namespace {

// The order of scene-start hooks between component types; types not listed start at 0,
// in tree order. The inventory bar finds its slots before any restore adds items, and
// the door lock's restore runs after the item restore so that an opened door stays open.
const std::vector<std::pair<std::string, int>> kExecutionOrder = {
    {"ItemList", -100},
    {"ItemAction", 0},
    {"LoadAction", 0},
    {"GimmickAction", 100},
};

}  // namespace

const std::vector<std::pair<std::string, int>>& executionOrder() { return kExecutionOrder; }

void registerGameComponents(Registry& registry) {
    registerEngineComponents(registry);
    registerItems(registry);
    registerRoom(registry);
    registerPuzzles(registry);
    registerHints(registry);
    registerAds(registry);
    registerScenes(registry);
    registerAlternate(registry);
    registry.applyExecutionOrder(kExecutionOrder);
}

}  // namespace wr
