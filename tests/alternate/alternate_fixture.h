#pragma once
// The alternate scenario's room (fixture/scenes/AlternateFixture.toml) on the in-memory
// host, started as often as a test likes over the same progress store. The bar draws
// from the game's own pictures (assets/sprites), as on the real host: an item without
// one would take a slot with no sprite, which no removal by its key can find.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "alternate/ani_change.h"
#include "alternate/load_action.h"
#include "engine/engine.h"
#include "items/item_list.h"
#include "scenefile/assets.h"
#include "sim/memory_services.h"

namespace wr::test {

inline constexpr double kFrame = 1.0 / 60.0;

class AlternateRoom {
public:
    AlternateRoom();

    // Starts the room afresh and runs its first frame, in which the restore runs. With
    // ROOMSHOWN, every object the restore may switch starts shown (or hidden) instead of
    // as the scene file lays it out; HIDE names objects to hide before the start.
    void start(std::optional<bool> roomShown = std::nullopt, const std::vector<std::string>& hide = {});
    void frames(int n);

    // The objects the restore may switch, as they are now.
    std::map<std::string, bool> room() const;
    // Those of ROOM's objects that are NOW (shown, or hidden).
    std::set<std::string> roomObjects(bool now) const;
    Object& object(const std::string& name) const;

    // The bar's slots, and the item keys it holds in slot order.
    std::vector<std::string> barSprites() const;
    std::vector<std::string> barItems() const;
    // The restore's own log lines since the last start: the bar's lines left out.
    std::vector<std::string> restoreLog() const;

    LoadAction& loadAction() const;
    AniChange& aniChange() const;
    ItemList& bar() const;

    MemoryHost host;
    Registry registry;
    AssetCatalog catalog;   // the fixture's scene and its sprites
    AssetCatalog pictures;  // the game's sprites, which the bar shows
    std::unique_ptr<Engine> engine;

private:
    std::vector<std::string> roomNames_;
    size_t logMark_ = 0;
};

}  // namespace wr::test
