// Good scene files: the tree, its parts, components with their fields, bindings that
// run, animators; and the shared TestScene played through an engine.

#include "engine/engine.h"
#include "loader_fixture.h"
#include "sim/memory_services.h"

namespace wr::testing {
namespace {

// Builds scenes from text and checks what comes out: first the objects and their parts by value,
// then the layout on several screens, then what a press does once an engine owns the scene. This
// text serves both the test of the tree and the test of the bindings, so a name or number changed
// here must be followed in both. The last fixture goes the longer way: an engine fetches TestScene
// by name through the loader and is driven by taps and frames, each step starting from the state
// the earlier steps left.
const char* const kGood = R"(
[[object]]
name = "EventSystem"
[[object.component]]
type = "EventSystem"

[[object]]
name = "Panel"
shown = false
rect = { anchorMin = [0, 0], anchorMax = [1, 1], pivot = [0, 1], pos = [1, 2, 3], size = [-10, -20] }
image = { tint = [0.5, 0.5, 0.5] }
taps = true
clip = true

[[object]]
name = "Door"
parent = "Panel"
image = { sprite = "square", preserveAspect = true }

[[object]]
name = "Label"
parent = "Panel"
text = { value = "ドア", size = 20, color = [1, 0, 0, 1], align = "left", bold = true, lineSpacing = 1.5 }

[[object]]
name = "Door"
rect = "stretch"

[[object]]
name = "Bell"
sound = true
on_tap = [
  { type = "Gadget", op = "Ring" },
  { type = "Gadget", op = "Jump", arg = 3 },
  { type = "Gadget", op = "Say", arg = "りん" },
  { type = "Gadget", op = "Open", arg = "Label" },
  { type = "UiActions", op = "HideSelf", target = "Keeper" },
]
[[object.component]]
type = "Gadget"
objDoor = "Panel/Door"
btnList = ["Bell", "Keeper"]
txtLabel = "Label"
imgPicture = "Panel/Door"
sprIcon = "circle"
seChime = "beep"
strName = "bell"
strLines = ["a", "b"]
count = 7
speed = 2
armed = true
offset = [4, -5]

[[object]]
name = "Keeper"
taps = false
on_tap = []
image = {}
[[object.component]]
type = "UiActions"
[object.animator]
default = "idle"
parameters = { go = false }
[[object.animator.state]]
name = "idle"
loop = true
sprites = [[0.0, "star_small"], [0.5, "star_big"]]
[[object.animator.state]]
name = "run"
duration = 0.25
offset = [[0, 0, 0], [0.25, 10, 20]]
scale = [[0, 1], [0.25, 2]]
alpha = [[0, 1], [0.25, 0]]
events = [[0.25, "HideSelf"]]
next = "idle"
[[object.animator.transition]]
from = "*"
to = "run"
when = "go"

[[object]]
name = "Auto"
[[object.component]]
type = "Gadget"
bind = "by-name"
txtLabel = "Label"

[[object]]
name = "objDoor"

[[object]]
name = "imgPicture"
image = { sprite = "circle" }
)";

// Keeps the order of the list, so one comparison covers which children there are, how many, and
// how they stand.
std::vector<std::string> names(const std::vector<std::shared_ptr<Object>>& objects) {
    std::vector<std::string> out;
    for (auto& o : objects) out.push_back(o->name());
    return out;
}

TEST_F(LoaderTest, AGoodFileBuildsTheTreeWithItsPartsAndFields) {
    auto scene = parse(kGood, "scenes/Good.toml");
    ASSERT_NE(scene, nullptr) << joined(errors);
    // The text has no scene key; the name comes from the file name given to parse, without folder
    // and extension.
    EXPECT_EQ(scene->name(), "Good");
    EXPECT_EQ(names(scene->root().children()), (std::vector<std::string>{"EventSystem", "Panel", "Door", "Bell",
                                                                         "Keeper", "Auto", "objDoor", "imgPicture"}));

    Object& panel = at(*scene, "Panel");
    EXPECT_EQ(names(panel.children()), (std::vector<std::string>{"Door", "Label"}));
    EXPECT_FALSE(panel.shown());
    EXPECT_TRUE(panel.takesTaps());
    EXPECT_TRUE(panel.clipsChildren());
    EXPECT_EQ(panel.rect().anchorMin, (Vec2{0, 0}));
    EXPECT_EQ(panel.rect().anchorMax, (Vec2{1, 1}));
    EXPECT_EQ(panel.rect().pivot, (Vec2{0, 1}));
    EXPECT_EQ(panel.rect().position, (Vec3{1, 2, 3}));
    EXPECT_EQ(panel.rect().size, (Vec2{-10, -20}));
    ASSERT_TRUE(panel.image());
    EXPECT_TRUE(panel.image()->sprite.empty());
    // The text gives three numbers for this colour, and the alpha left out becomes 1.
    EXPECT_EQ(panel.image()->tint, (Color{0.5f, 0.5f, 0.5f, 1}));

    Object& door = at(*scene, "Panel/Door");
    EXPECT_EQ(door.image()->sprite.name, "square");
    EXPECT_TRUE(door.image()->preserveAspect);
    // With neither taps nor on_tap in the text an object lets taps through; Bell below has on_tap
    // alone and takes them.
    EXPECT_FALSE(door.takesTaps());
    // An object without a rect is 100 by 100. The other Door's "stretch" sets the far anchor to
    // the parent's corner and the size to 0.
    EXPECT_EQ(door.rect().size, (Vec2{100, 100}));
    Object& otherDoor = at(*scene, "Door");
    EXPECT_EQ(otherDoor.rect().anchorMax, (Vec2{1, 1}));
    EXPECT_EQ(otherDoor.rect().size, (Vec2{0, 0}));

    Object& label = at(*scene, "Panel/Label");
    ASSERT_TRUE(label.text());
    EXPECT_EQ(label.text()->value, "ドア");
    EXPECT_EQ(label.text()->size, 20);
    EXPECT_EQ(label.text()->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(label.text()->align, Align::Left);
    EXPECT_TRUE(label.text()->bold);
    EXPECT_EQ(label.text()->lineSpacing, 1.5f);
    EXPECT_FALSE(label.image());

    Object& bell = at(*scene, "Bell");
    EXPECT_TRUE(bell.hasSoundSource());
    EXPECT_TRUE(bell.takesTaps());
    auto* g = bell.component<Gadget>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->typeName(), "Gadget");
    // The path picks the Door under Panel, not the one at the root.
    EXPECT_EQ(g->objDoor.get(), &door);
    ASSERT_EQ(g->btnList.size(), 2u);
    EXPECT_EQ(g->btnList[0].get(), &bell);
    // Keeper comes after Bell in the text: a field may name an object defined further on, which a
    // parent may not.
    EXPECT_EQ(g->btnList[1].get(), &at(*scene, "Keeper"));
    EXPECT_EQ(g->txtLabel.get(), &label);
    EXPECT_EQ(g->imgPicture.get(), &door);
    EXPECT_EQ(g->sprIcon.name, "circle");
    EXPECT_EQ(g->seChime.name, "beep");
    EXPECT_EQ(g->strName, "bell");
    EXPECT_EQ(g->strLines, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(g->count, 7);
    // Written as the integer 2, which a float field accepts.
    EXPECT_EQ(g->speed, 2.f);
    EXPECT_TRUE(g->armed);
    EXPECT_EQ(g->offset, (Vec2{4, -5}));

    auto* byName = at(*scene, "Auto").component<Gadget>();
    ASSERT_NE(byName, nullptr);
    // Auto gives no objDoor or imgPicture, so bind = "by-name" looks for objects called just like
    // the fields.
    EXPECT_EQ(byName->objDoor.get(), &at(*scene, "objDoor"));
    EXPECT_EQ(byName->imgPicture.get(), &at(*scene, "imgPicture"));
    EXPECT_EQ(byName->txtLabel.get(), &label);  // given, so not looked up by its own name

    Object& keeper = at(*scene, "Keeper");
    ASSERT_TRUE(keeper.button());
    EXPECT_TRUE(keeper.button()->bindings.empty());
    EXPECT_FALSE(keeper.takesTaps());  // a button may say it lets taps through
    Animator* anim = keeper.animator();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->defaultState, "idle");
    EXPECT_EQ(anim->parameters, (std::map<std::string, bool>{{"go", false}}));
    ASSERT_EQ(anim->states.size(), 2u);
    const AnimState* idle = anim->state("idle");
    ASSERT_NE(idle, nullptr);
    EXPECT_TRUE(idle->clip.loop);
    // The text gives idle no duration, and its last frame at 0.5 does not set one: the clip gets
    // 1.
    EXPECT_EQ(idle->clip.duration, 1.f);
    ASSERT_EQ(idle->clip.sprites.size(), 2u);
    EXPECT_EQ(idle->clip.sprites[1].time, 0.5f);
    EXPECT_EQ(idle->clip.sprites[1].value, "star_big");
    const AnimState* run = anim->state("run");
    ASSERT_NE(run, nullptr);
    EXPECT_FALSE(run->clip.loop);
    EXPECT_EQ(run->clip.duration, 0.25f);
    EXPECT_EQ(run->next, "idle");
    ASSERT_EQ(run->clip.offset.size(), 2u);
    EXPECT_EQ(run->clip.offset[1].value, (Vec2{10, 20}));
    EXPECT_EQ(run->clip.scale.back().value, 2.f);
    EXPECT_EQ(run->clip.alpha.back().value, 0.f);
    ASSERT_EQ(run->clip.events.size(), 1u);
    EXPECT_EQ(run->clip.events[0].operation, "HideSelf");
    ASSERT_EQ(anim->transitions.size(), 1u);
    EXPECT_EQ(anim->transitions[0].from, "*");
    EXPECT_EQ(anim->transitions[0].to, "run");
    EXPECT_EQ(anim->transitions[0].when, "go");
}

// A tall parent lays its child out by the child's tallRect, whose keys default to the
// child's rect; a shorter one by the rect, and the game's code reads and moves only that.
TEST_F(LoaderTest, ATallRectTakesOverOnceTheParentIsTallEnough) {
    // This tallRect gives only pos and size besides its height, so its anchors and pivot must come
    // from Slot's rect.
    auto scene = parse(R"([[object]]
name = "Bar"
rect = { anchorMin = [0, 0], anchorMax = [1, 1], size = [0, 0] }

[[object]]
name = "Slot"
parent = "Bar"
rect = { anchorMin = [0, 0.5], anchorMax = [0, 0.5], pivot = [0, 0.5], pos = [10, 0], size = [75, 100] }
tallRect = { minHeight = 1460, pos = [20, 30], size = [150, 100] }
)", "scenes/Tall.toml");
    ASSERT_NE(scene, nullptr) << joined(errors);
    Object& slot = at(*scene, "Bar/Slot");
    ASSERT_TRUE(slot.tallRect());
    EXPECT_EQ(slot.tallRect()->minHeight, 1460.f);
    EXPECT_EQ(slot.tallRect()->rect.pivot, (Vec2{0, 0.5f}));  // as the rect
    EXPECT_EQ(slot.rect().size, (Vec2{75, 100}));

    struct Screen {
        int width, height;
        Rect slot;  // in layout units: the canvas is 750 across
    };
    // Layout height is screen height times 750 over width: 2102 gives 1459.72, just below
    // minHeight, and 2103 gives 1460.42, just above. Slot is anchored at half height with its
    // pivot in its middle, so y is half the height plus pos.y less 50: 729.86 + 0 - 50 = 679.86 by
    // the rect, 730.21 + 30 - 50 = 710.21 by the tallRect.
    for (const Screen& screen : {Screen{540, 960, {10, 616.67f, 75, 100}}, Screen{1080, 2102, {10, 679.86f, 75, 100}},
                                 Screen{1080, 2103, {20, 710.21f, 150, 100}}, Screen{1080, 2340, {20, 792.5f, 150, 100}}}) {
        SCOPED_TRACE(screen.height);
        // One scene goes through all the screens, so the choice of rect must follow the current
        // height and not be settled at loading.
        scene->setScreen(screen.width, screen.height);
        const Rect r = slot.layoutRect();
        EXPECT_NEAR(r.x, screen.slot.x, 0.01f);
        EXPECT_NEAR(r.y, screen.slot.y, 0.01f);
        EXPECT_NEAR(r.w, screen.slot.w, 0.01f);
        EXPECT_NEAR(r.h, screen.slot.h, 0.01f);
    }
}

TEST_F(LoaderTest, BindingsAreResolvedAndRunWhenTheButtonIsPressed) {
    auto scene = parse(kGood, "scenes/Good.toml");
    ASSERT_NE(scene, nullptr) << joined(errors);
    Scene& s = *scene;
    Object& bell = at(s, "Bell");
    Object& keeper = at(s, "Keeper");
    const auto& bindings = bell.button()->bindings;
    ASSERT_EQ(bindings.size(), 5u);
    EXPECT_EQ(bindings[1].argument, "3");
    EXPECT_EQ(bindings[2].argument, "りん");
    // These four name no target, and Auto carries a Gadget too. They still resolve, because the
    // component on the button's own object comes first; without one there, two carriers would be
    // refused.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(bindings[i].component.lock().get(), bell.component<Gadget>()) << i;
    EXPECT_EQ(bindings[4].component.lock().get(), keeper.component<UiActions>());
    // The loader's rules are the engine's: a loaded scene passes the engine's own resolution.
    EXPECT_TRUE(s.resolveBindings(registry).empty()) << joined(s.resolveBindings(registry));

    MemoryHost host;
    Engine engine(registry, host.services());
    // Only the ownership moves: the Scene stays where it is, so bell and keeper remain good, while
    // the pointer scene is empty from here on.
    engine.setScene(std::move(scene));
    engine.frame(1.0 / 60);
    engine.press(bell);
    auto* g = bell.component<Gadget>();
    EXPECT_EQ(g->rings, 1);
    // The file's 7 plus the 3 that Jump gets, its argument having been kept as the text "3".
    EXPECT_EQ(g->count, 10);
    EXPECT_EQ(g->strName, "りん");
    EXPECT_FALSE(keeper.shown());
    EXPECT_TRUE(host.log.lines().empty()) << joined(host.log.lines());
}

// The scene that headless scripts play: every engine feature, with the engine's own
// components only.
struct TestSceneTest : LoaderTest {
    // Declared before the engine, which is built from its services, so that it is destroyed after
    // it.
    MemoryHost host;
    std::unique_ptr<Engine> engine;

    void SetUp() override {
        engine = std::make_unique<Engine>(registry, host.services());
        // Must be set before the first load, which goes through it. The parameter errors hides the
        // fixture's member of that name, so problems land in the engine's list.
        engine->setSceneFactory(
            [this](const std::string& name, std::vector<std::string>& errors) { return loader.load(name, errors); });
        std::vector<std::string> problems;
        ASSERT_TRUE(engine->loadSceneNow("TestScene", problems)) << joined(problems);
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(1.0 / 60);
    }
    // Looked up afresh on each call, since a tap may have put another scene in the engine.
    Object& object(const std::string& path) { return at(*engine->scene(), path); }
    // A tap at the centre of OBJECT, through hit-testing.
    void tap(const std::string& path) {
        Scene& s = *engine->scene();
        const Rect r = object(path).layoutRect();
        // Layout units count up from the bottom, taps are pixels down from the top. On a 540 by
        // 960 screen the scale is 0.72, so a centre at (47.5, 666.67) is tapped at (34.2, 480).
        engine->queueTap((r.x + r.w / 2) * s.scale(),
                         static_cast<float>(s.screenHeight()) - (r.y + r.h / 2) * s.scale());
        // The tap is only queued above; this frame handles it.
        frames(1);
    }
    // Counts whole lines equal to LINE since the fixture was made, so the numbers in the test add
    // up over its steps.
    size_t logged(const std::string& line) const {
        return static_cast<size_t>(std::count(host.log.lines().begin(), host.log.lines().end(), line));
    }
};

TEST_F(TestSceneTest, ItsButtonsPanelsClipAndFadeWorkAsItsCommentSays) {
    EXPECT_EQ(engine->findShown("Lamp"), &object("Room/Left/Lamp"));
    EXPECT_EQ(object("Title").text()->value, "テストの部屋");

    tap("BtnShow");
    EXPECT_TRUE(object("Secret").shown());
    tap("BtnToggle");
    EXPECT_FALSE(object("Secret").shown());
    tap("BtnLog");
    EXPECT_EQ(logged("ボタンを押した"), 1u);

    // The same button is tapped three times: open, shielded, open again. The count stays at 1 in
    // the middle, which shows the shield caught the tap, and reaching 2 shows it was taken away.
    tap("BtnShielded");
    EXPECT_EQ(logged("shielded button pressed"), 1u);
    tap("BtnShieldOn");
    tap("BtnShielded");
    EXPECT_EQ(logged("shielded button pressed"), 1u);
    tap("BtnShieldOff");
    tap("BtnShielded");
    EXPECT_EQ(logged("shielded button pressed"), 2u);

    tap("Clip/ClipInside");
    tap("Clip/ClipOutside");
    EXPECT_EQ(logged("inside the clip"), 1u);
    EXPECT_EQ(logged("outside the clip"), 0u);

    tap("BtnFade");
    EXPECT_TRUE(object("Fade").shown());
    // 40 frames of 1/60 are two thirds of a second, by which time the fade must have hidden its
    // object.
    frames(40);
    EXPECT_FALSE(object("Fade").shown());

    object("Star").animator()->setBool("isBurst", true);
    frames(2);
    EXPECT_EQ(object("Star").animator()->currentState(), "burst");

    tap("BtnLoad");
    // The tap has run one frame already; the new scene must be in place after this second one.
    // BtnBack below is then looked up in OtherScene.
    frames(1);
    EXPECT_EQ(engine->sceneName(), "OtherScene");
    EXPECT_EQ(logged("leaving for OtherScene"), 1u);
    tap("BtnBack");
    frames(1);
    EXPECT_EQ(engine->sceneName(), "TestScene");
    EXPECT_TRUE(engine->loadErrors().empty()) << joined(engine->loadErrors());
}

}  // namespace
}  // namespace wr::testing
