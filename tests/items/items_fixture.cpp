/*
 * Builds a small scene around the item components, runs it in a real Engine over in-memory
 * services, and reads back what changed. The calls go in order: build(), any bindTap(), begin(),
 * then presses and frames. The scene belongs to pending_ until begin() moves it into the engine;
 * slots, bound_, bar, action and info are plain pointers into it. The host, registry and engine
 * outlive each build, so a second build() and begin() restores from what the first run stored.
 */
#include "items_fixture.h"

#include <stdexcept>

#include "items/register.h"
#include "../support/bind_by_name.h"

namespace wr::test {

ItemsFixture::ItemsFixture() {
    registerEngineComponents(registry);
    registerItems(registry);
    // As the game orders them: the bar finds its slots before the restore fills it.
    registry.applyExecutionOrder({{"ItemList", -100}, {"ItemAction", 0}});
    engine = std::make_unique<Engine>(registry, host.services());
}

// The type must already be registered, as the lookup is used unchecked. Callers keep only the raw
// pointer, so the component lives as long as its object holds it.
std::shared_ptr<Component> ItemsFixture::attach(Object& on, const char* type) {
    auto component = registry.find(type)->instantiate();
    on.addComponent(component);
    return component;
}

void ItemsFixture::bindFields(Component& component) {
    testing::ByName how;
    how.madeShown = true;
    how.sprite = how.sound = testing::fieldName;
    // Objects are merged by name: when both components bind the same name, bound_ keeps the one
    // from the later call.
    for (auto& [name, o] : testing::bindByName(registry, component, *pending_, how)) bound_[name] = o;
}

void ItemsFixture::build(int slotCount, int hiddenSlots) {
    // These hold pointers into the previous scene, so they are emptied before a new one is filled
    // in.
    bound_.clear();
    slots.clear();
    pending_ = std::make_unique<Scene>("GameScene");
    Scene& scene = *pending_;

    attach(scene.create("EventSystem"), "EventSystem");
    // The item steps come before the bar in the tree: only the execution order makes
    // the bar find its slots first.
    Object& manager = scene.create("GameManager");
    manager.setSoundSource(true);
    // The cast is unchecked; it holds because the type name passed to attach() picks the class.
    action = static_cast<ItemAction*>(attach(manager, "ItemAction").get());
    Object& script = scene.create("ScriptObject");
    script.setSoundSource(true);
    info = static_cast<ItemInfoAction*>(attach(script, "ItemInfoAction").get());
    Object& barObject = scene.create("ItemClass");
    bar = static_cast<ItemList*>(attach(barObject, "ItemList").get());
    // With the default 9 and 1, slots 0 to 8 are shown and slot 9 is hidden. All ten go into
    // slots, so an index reaches the hidden one too.
    for (int i = 0; i < slotCount + hiddenSlots; ++i) {
        Object& slot = scene.create("ButtonItem (" + std::to_string(i) + ")", &barObject);
        slot.image().emplace().sprite = Sprite{"item_box"};
        slot.setTakesTaps(true);
        // The target is given by object name and is looked up only when begin() resolves the
        // bindings.
        slot.button().emplace().bindings.push_back(Binding{"ItemAction", "ItemClick", "", "GameManager", {}});
        if (i >= slotCount) slot.setShown(false);
        slots.push_back(&slot);
    }
    bindFields(*action);
    bindFields(*info);
}

void ItemsFixture::bindTap(const std::string& button, const std::string& type, const std::string& op,
                           const std::string& arg, const std::string& target) {
    auto found = bound_.find(button);
    // An object created here is not put in bound_, so object() and the snapshots do not see it;
    // press() finds it through the engine.
    Object& o = found != bound_.end() ? *found->second : pending_->create(button);
    o.setTakesTaps(true);
    // An existing button is kept, so its earlier bindings stay and the new one is added after
    // them.
    if (!o.button()) o.button().emplace();
    o.button()->bindings.push_back(Binding{type, op, arg, target, {}});
}

void ItemsFixture::begin() {
    // Bindings are resolved while the scene is still held here. An unknown name throws at once
    // instead of showing up later as a tap that does nothing.
    auto problems = pending_->resolveBindings(registry);
    if (!problems.empty()) throw std::runtime_error(problems.front());
    // This leaves pending_ empty, so bindTap() needs a new build() first.
    engine->setScene(std::move(pending_));
    frames(1);
}

void ItemsFixture::frames(int n) {
    for (int i = 0; i < n; ++i) engine->frame(kFrame);
}

Object& ItemsFixture::object(const std::string& name) const {
    auto it = bound_.find(name);
    if (it == bound_.end()) throw std::out_of_range("no bound object " + name);
    return *it->second;
}

void ItemsFixture::setAllShown(bool shown) {
    for (auto& [name, o] : bound_) o->setShown(shown);
}

std::map<std::string, bool> ItemsFixture::snapshot() const {
    std::map<std::string, bool> states;
    for (auto& [name, o] : bound_) states[name] = o->shown();
    return states;
}

Changes ItemsFixture::changesSince(const std::map<std::string, bool>& before) const {
    Changes changes;
    for (auto& [name, o] : bound_) {
        // The snapshot must come from the same build: a name it lacks throws. Only the two end
        // states are compared, so an object shown and hidden again in between counts as no change.
        const bool was = before.at(name);
        if (!was && o->shown()) changes.shown.insert(name);
        if (was && !o->shown()) changes.hidden.insert(name);
    }
    return changes;
}

void ItemsFixture::press(const std::string& button) {
    // Only shown objects are found, so a test cannot press a button the player could not see.
    Object* o = engine->findShown(button);
    if (!o) throw std::out_of_range("no shown button " + button);
    engine->press(*o);
}

// A negative slot turns into a huge index, which at() rejects like any other index out of range.
// Unlike press(), this does not ask whether the slot is shown.
void ItemsFixture::tapSlot(int slot) { engine->press(*slots.at(static_cast<size_t>(slot))); }

std::vector<std::string> ItemsFixture::barSprites() const {
    std::vector<std::string> out;
    // The order is that of the bar's own list, which the bar fills during the first frame, not
    // that of slots.
    for (const ObjectRef& slot : bar->btnList) out.push_back(slot.spriteName());
    return out;
}

std::vector<float> ItemsFixture::barAlphas() const {
    std::vector<float> out;
    for (const ObjectRef& slot : bar->btnList) out.push_back(slot.alpha());
    return out;
}

std::vector<std::string> ItemsFixture::logSince(size_t line) const {
    const auto& lines = host.log.lines();
    return {lines.begin() + static_cast<long>(std::min(line, lines.size())), lines.end()};
}

}  // namespace wr::test
