#pragma once
// A game scene cut down to what the item components need: the event system, the bar
// with its slot buttons, the item steps and the detail view, and one scene object for
// every scene-object field they declare, bound by name as a scene file would.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "items/item_action.h"
#include "items/item_info_action.h"
#include "items/item_list.h"
#include "sim/memory_services.h"

namespace wr::test {

inline constexpr double kFrame = 1.0 / 60.0;

struct Changes {
    std::set<std::string> shown;   // hidden before, shown after
    std::set<std::string> hidden;  // shown before, hidden after
};

class ItemsFixture {
public:
    ItemsFixture();

    // A fresh scene over the same store and services. SLOTS slot buttons are shown;
    // HIDDEN_SLOTS more follow, hidden.
    void build(int slots = 9, int hiddenSlots = 1);
    // Runs the first frame: the bar finds its slots, then the restore runs.
    void begin();
    void frames(int n);

    Object& object(const std::string& name) const;
    bool shown(const std::string& name) const { return object(name).shown(); }
    void setShown(const std::string& name, bool shown) { object(name).setShown(shown); }
    // Every bound scene object at once.
    void setAllShown(bool shown);
    std::map<std::string, bool> snapshot() const;
    Changes changesSince(const std::map<std::string, bool>& before) const;

    // Makes BUTTON (a bound object, or a new one) call OP of TYPE on the object TARGET
    // when tapped. Call between build() and begin().
    void bindTap(const std::string& button, const std::string& type, const std::string& op, const std::string& arg,
                 const std::string& target);
    void press(const std::string& button);
    void tapSlot(int slot);

    std::vector<std::string> barSprites() const;
    std::vector<float> barAlphas() const;
    std::vector<std::string> logSince(size_t line) const;
    int32_t stored(const std::string& key) const { return host.store.readInt(key); }

    MemoryHost host;
    Registry registry;
    std::unique_ptr<Engine> engine;
    ItemList* bar = nullptr;
    ItemAction* action = nullptr;
    ItemInfoAction* info = nullptr;
    std::vector<Object*> slots;

private:
    std::shared_ptr<Component> attach(Object& on, const char* type);
    void bindFields(Component& component);

    std::unique_ptr<Scene> pending_;
    std::map<std::string, Object*> bound_;
};

}  // namespace wr::test
