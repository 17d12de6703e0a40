/*
 * Runs a small test scene on a real engine over in-memory services and reads back the state the
 * restore leaves. The constructor registers the components and fixes their order once; each
 * start() then loads a new scene into the same engine and host. The lookups search the engine's
 * current scene, so start() comes before them.
 */
#include "alternate_fixture.h"

#include <algorithm>
#include <stdexcept>

#include "alternate/register.h"
#include "items/register.h"
#include "scenefile/scene_loader.h"

namespace wr::test {

namespace {
// What the bar writes while it adds and removes: its own diagnostics, not the restore's.
bool barLine(const std::string& line) {
    if (line == "アイテム追加" || line == "最後" || line == "途中" || line == "空") return true;
    if (line.starts_with("すぷらは:")) return true;
    // all_of is true for an empty string, so the first test keeps blank lines in the restore's
    // log. "12" is dropped, "12a" stays.
    return !line.empty() && std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

AlternateRoom::AlternateRoom()
    : catalog(AssetCatalog::scan(WR_TEST_DIR "/alternate/fixture")),
      pictures(AssetCatalog::scan(WR_SOURCE_DIR "/assets")) {
    registerEngineComponents(registry);
    registerItems(registry);
    registerAlternate(registry);
    // As the game orders them: the bar finds its slots before the restore fills it.
    registry.applyExecutionOrder({{"ItemList", -100}, {"LoadAction", 0}});
    Services services = host.services();
    services.sprites = &pictures;
    engine = std::make_unique<Engine>(registry, services);
    // Each field name doubles as an object name, so the scene needs exactly one object for each
    // bindable object field of LoadAction.
    for (const FieldInfo& field : registry.find("LoadAction")->fields)
        if (field.bindable && field.kind == FieldKind::Object) roomNames_.push_back(field.name);
}

void AlternateRoom::start(std::optional<bool> roomShown, const std::vector<std::string>& hide) {
    std::vector<std::string> errors;
    SceneLoader loader(registry, catalog);
    std::unique_ptr<Scene> scene = loader.load("AlternateFixture", errors);
    if (!scene) {
        std::string all;
        for (const std::string& e : errors) all += e + "\n";
        throw std::runtime_error("the fixture scene does not load:\n" + all);
    }
    // Set before the scene reaches the engine, so the first frame already sees these states. HIDE
    // is applied second and wins: start(true, {"x"}) leaves x hidden.
    if (roomShown)
        for (const std::string& name : roomNames_) scene->all(name).front()->setShown(*roomShown);
    for (const std::string& name : hide) scene->all(name).front()->setShown(false);
    // The log carries over between starts; marking it before setScene keeps lines written during
    // the scene's start.
    logMark_ = host.log.lines().size();
    engine->setScene(std::move(scene));
    frames(1);
}

void AlternateRoom::frames(int n) {
    for (int i = 0; i < n; ++i) engine->frame(kFrame);
}

Object& AlternateRoom::object(const std::string& name) const {
    const auto& found = engine->scene()->all(name);
    // Two objects of the same name throw just as none does.
    if (found.size() != 1) throw std::out_of_range("the fixture has no single object " + name);
    return *found.front();
}

std::map<std::string, bool> AlternateRoom::room() const {
    std::map<std::string, bool> states;
    for (const std::string& name : roomNames_) states[name] = object(name).shown();
    return states;
}

std::set<std::string> AlternateRoom::roomObjects(bool now) const {
    std::set<std::string> names;
    for (auto& [name, shown] : room())
        if (shown == now) names.insert(name);
    return names;
}

std::vector<std::string> AlternateRoom::barSprites() const {
    std::vector<std::string> out;
    for (const ObjectRef& slot : bar().btnList) out.push_back(slot.spriteName());
    return out;
}

std::vector<std::string> AlternateRoom::barItems() const {
    std::vector<std::string> out;
    // Dropping empty slots loses positions: a, empty, b gives a, b.
    for (const std::string& sprite : barSprites())
        if (sprite != bar().emptySymbol) out.push_back(sprite);
    return out;
}

std::vector<std::string> AlternateRoom::restoreLog() const {
    std::vector<std::string> out;
    const auto& lines = host.log.lines();
    // If the log is shorter than the mark, min makes the loop run zero times.
    for (size_t i = std::min(logMark_, lines.size()); i < lines.size(); ++i)
        if (!barLine(lines[i])) out.push_back(lines[i]);
    return out;
}

LoadAction& AlternateRoom::loadAction() const { return *object("AlternateManager").component<LoadAction>(); }
AniChange& AlternateRoom::aniChange() const { return *object("objImg_FadeF").component<AniChange>(); }
ItemList& AlternateRoom::bar() const { return *object("ItemClass").component<ItemList>(); }

}  // namespace wr::test
