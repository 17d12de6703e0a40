// The engine's core: lookup, delayed calls, lifecycle and execution order, routines,
// hit-testing and animation events, all on a scene built in code.

#include <gtest/gtest.h>

#include "engine/animator.h"
#include "engine/engine.h"
#include "sim/memory_services.h"

namespace wr {
namespace {

// One step of game time at 60 frames a second. The tests turn seconds into frames with it: 0.5 s
// is 30 frames and 1.5 s is 90.
constexpr double kFrame = 1.0 / 60.0;

// A probe component that records what the engine does to it.
struct Probe : Component {
    // One list for all probes, so that entries of different components stand in the order in which
    // they happened. Being static it outlives a test, which is why SetUp clears it.
    static inline std::vector<std::string> journal;
    std::string tag;
    int32_t count = 0;
    // attach sets the tag before it adds the component, so this entry already carries the label.
    void created() override { journal.push_back(tag + ".created"); }
    void start() override { journal.push_back(tag + ".start"); }
    // The frame number in the entry lets a test check when the call came as well as that it came:
    // "p.Ping@121" is a call in frame 121.
    void Ping() { ++count; journal.push_back(tag + ".Ping@" + std::to_string(engine().frameCount())); }
    void Add(int n) { count += n; }
    void Say(std::string s) { journal.push_back(tag + ".Say " + s); }
    // A coroutine: the first entry is written before it suspends, the second when the engine
    // resumes it. The two frame numbers show where it was split.
    Routine Twice() {
        journal.push_back(tag + ".Twice 1@" + std::to_string(engine().frameCount()));
        co_await nextFrame();
        journal.push_back(tag + ".Twice 2@" + std::to_string(engine().frameCount()));
    }
};
struct Early : Probe {};
struct Late : Probe {};

struct CoreTest : ::testing::Test {
    MemoryHost host;
    Registry registry;
    std::unique_ptr<Engine> engine;

    void SetUp() override {
        Probe::journal.clear();
        registerEngineComponents(registry);
        // All three names make the same class, Probe. Execution order and bindings go by the
        // registered name, so one class can play three component types here.
        for (auto* name : {"Probe", "Early", "Late"}) {
            auto b = registry.add<Probe>(name);
            b.field("tag", &Probe::tag, "label in the journal")
                .state("count", &Probe::count, "pings so far")
                .op("Ping", &Probe::Ping, "counts")
                .op("Add", &Probe::Add, "adds")
                .op("Say", &Probe::Say, "writes")
                .routine("Twice", &Probe::Twice, "two steps");
        }
        // The lower number starts first. "Probe" has no entry and comes between the two, as the
        // start order test below shows.
        registry.applyExecutionOrder({{"Early", -10}, {"Late", 10}});
        engine = std::make_unique<Engine>(registry, host.services());
    }

    // Makes a component by its registered name and hands it to the object. The cast holds only for
    // the names SetUp registers with Probe. The reference returned is good for as long as the
    // component lives, so a test that removes the object or loads another scene must not use it
    // afterwards.
    Probe& attach(Object& o, const char* type, std::string tag) {
        auto c = registry.find(type)->instantiate();
        auto& p = static_cast<Probe&>(*c);
        p.tag = std::move(tag);
        o.addComponent(c);
        return p;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(kFrame);
    }
};

TEST_F(CoreTest, LookupFindsOnlyObjectsShownWithAllTheirParents) {
    auto scene = std::make_unique<Scene>("T");
    Object& panel = scene->create("Panel");
    Object& a = scene->create("Item", &panel);
    Object& b = scene->create("Item");
    scene->create("Lonely").setShown(false);
    Scene* s = scene.get();
    engine->setScene(std::move(scene));

    EXPECT_EQ(s->findShown("Item"), &a);  // tree order: the one inside Panel comes first
    panel.setShown(false);
    // The Item inside Panel was not hidden itself; its hidden parent is enough to take it out of
    // the lookup, and the next Item in tree order is found.
    EXPECT_EQ(s->findShown("Item"), &b);
    b.setShown(false);
    EXPECT_EQ(s->findShown("Item"), nullptr);
    // Lonely exists but is hidden and Nobody does not exist at all: findShown answers both with
    // null.
    EXPECT_EQ(s->findShown("Lonely"), nullptr);
    EXPECT_EQ(s->findShown("Nobody"), nullptr);
    // Unlike findShown, all() takes no notice of visibility: by now neither Item can be seen, yet
    // both are listed.
    EXPECT_EQ(s->all("Item").size(), 2u);
}

TEST_F(CoreTest, DelayedCallsFireOnceAtTheirFrameAndDoNotCancelEachOther) {
    auto scene = std::make_unique<Scene>("T");
    Probe& p = attach(scene->create("O"), "Probe", "p");
    engine->setScene(std::move(scene));
    frames(1);  // frame 1: start
    // Asked for in frame 1, so due 90 frames on, in frame 91.
    p.invoke("Ping", 1.5);
    frames(30);
    // Asked for in frame 31 while the first call still waits, so due in frame 121. If a second
    // request replaced the first, nothing would fire in frame 91.
    p.invoke("Ping", 1.5);
    // Frame 90, one short of the first call.
    frames(59);
    EXPECT_EQ(p.count, 0);
    frames(1);  // frame 91 = 1 + 1.5 s
    EXPECT_EQ(p.count, 1);
    // Frame 120, one short of the second call; the next frame brings it.
    frames(29);
    EXPECT_EQ(p.count, 1);
    frames(1);
    EXPECT_EQ(p.count, 2);
    // Long enough for two more rounds of 1.5 s, so a call that repeated itself would show in the
    // count.
    frames(200);
    EXPECT_EQ(p.count, 2);
    EXPECT_EQ(Probe::journal.back(), "p.Ping@121");
}

// Calls that fall due in the same frame run in the order they were asked for, whichever
// component asked and wherever it sits in the tree: a component that asks to close a
// panel and then to open the next one, both after the same pause, gets them in that order.
TEST_F(CoreTest, DelayedCallsDueTogetherRunInTheOrderTheyWereAsked) {
    auto scene = std::make_unique<Scene>("T");
    Probe& a = attach(scene->create("A"), "Probe", "a");
    Probe& b = attach(scene->create("B"), "Probe", "b");
    Probe& c = attach(scene->create("C"), "Probe", "c");
    engine->setScene(std::move(scene));
    frames(1);
    Probe::journal.clear();
    for (Probe* p : {&b, &c, &a, &b}) p->invoke("Ping", 0.5);
    c.invoke("Say", 0.5);
    frames(31);
    EXPECT_EQ(Probe::journal,
              (std::vector<std::string>{"b.Ping@31", "c.Ping@31", "a.Ping@31", "b.Ping@31", "c.Say "}));
}

// A scene load ends what belonged to the old scene's components, and nothing of the
// components kept across scenes, whose delayed calls and routines both go on.
TEST_F(CoreTest, PendingCallsAndRoutinesDieWithTheirComponentAndWithNothingElse) {
    auto scene = std::make_unique<Scene>("A");
    Probe& old = attach(scene->create("O"), "Probe", "old");
    Probe& kept = attach(scene->create("K"), "Probe", "kept");
    engine->setScene(std::move(scene));
    frames(1);
    kept.keepAcrossScenes();
    // Both probes get the same work in frame 1: Twice writes its first entry at once and is due to
    // go on in frame 2, and Ping is due in frame 31. What differs later comes only from one of
    // them being kept.
    for (Probe* p : {&old, &kept}) {
        p->invoke("Ping", 0.5);
        p->startRoutine("Twice");
    }
    // The load comes before frame 2, while the second step and the delayed call of both probes are
    // still pending. From here on old must not be used.
    engine->setScene(std::make_unique<Scene>("B"));
    frames(60);
    auto count = [](const std::string& line) { return std::count(Probe::journal.begin(), Probe::journal.end(), line); };
    // Looks for the start of the entry without its frame number, so that a Ping of the old probe
    // in any frame would be caught.
    for (auto& line : Probe::journal) EXPECT_EQ(line.find("old.Ping"), std::string::npos) << line;
    // This step ran before the load, so it stays in the journal; only what was still pending is
    // dropped.
    EXPECT_EQ(count("old.Twice 1@1"), 1);
    EXPECT_EQ(count("old.Twice 2@2"), 0);
    EXPECT_EQ(count("kept.Twice 1@1"), 1);
    EXPECT_EQ(count("kept.Twice 2@2"), 1);
    EXPECT_EQ(count("kept.Ping@31"), 1);
}

TEST_F(CoreTest, StartRunsOnceInExecutionOrderAndWaitsForTheObjectToBeShown) {
    auto scene = std::make_unique<Scene>("T");
    // Added in the reverse of their execution order, so that starting them in tree order would
    // give a different journal.
    attach(scene->create("a"), "Late", "late");
    attach(scene->create("b"), "Probe", "mid");
    attach(scene->create("c"), "Early", "early");
    Object& hidden = scene->create("h");
    hidden.setShown(false);
    attach(hidden, "Early", "hidden");
    engine->setScene(std::move(scene));
    // No frame has run yet: created comes without one, in the order of adding and not in execution
    // order, and it comes for the hidden object's component only later or not at all within this
    // check of the journal.
    EXPECT_EQ(Probe::journal, (std::vector<std::string>{"late.created", "mid.created", "early.created"}));
    // The second frame would show a start that ran twice.
    frames(2);
    EXPECT_EQ(Probe::journal, (std::vector<std::string>{"late.created", "mid.created", "early.created", "early.start",
                                                        "mid.start", "late.start"}));
    // Showing the object lets the start that was held back run. The three frames and the count
    // below make sure that it runs once and not in each frame.
    hidden.setShown(true);
    frames(3);
    EXPECT_EQ(Probe::journal.back(), "hidden.start");
    EXPECT_EQ(std::count(Probe::journal.begin(), Probe::journal.end(), "hidden.start"), 1);
}

TEST_F(CoreTest, RoutineFirstStepRunsAtOnceAndTheNextInTheFollowingFrame) {
    auto scene = std::make_unique<Scene>("T");
    Probe& p = attach(scene->create("O"), "Probe", "r");
    engine->setScene(std::move(scene));
    frames(1);
    // Two starts of one routine are two separate runs: neither replaces the other, and each writes
    // both of its entries, hence the counts of 2.
    p.startRoutine("Twice");
    p.startRoutine("Twice");
    frames(3);
    EXPECT_EQ(std::count(Probe::journal.begin(), Probe::journal.end(), "r.Twice 1@1"), 2);
    EXPECT_EQ(std::count(Probe::journal.begin(), Probe::journal.end(), "r.Twice 2@2"), 2);
}

TEST_F(CoreTest, TapGoesToTheTopmostObjectThatTakesTapsAndSelectsButtons) {
    auto scene = std::make_unique<Scene>("T");
    Probe& p = attach(scene->create("Manager"), "Probe", "m");
    auto makeButton = [&](const char* name, const char* arg) -> Object& {
        Object& b = scene->create(name);
        b.rect().size = {200, 200};
        b.setTakesTaps(true);
        // The binding names no object, which works because this scene has a single Probe; with two
        // it would be reported as ambiguous, as BindingProblemsAreReported shows.
        b.button().emplace().bindings.push_back(Binding{"Probe", "Say", arg, "", {}});
        return b;
    };
    Object& under = makeButton("Under", "under");
    Object& cover = scene->create("Cover");  // a panel over the button, shown later
    cover.rect().size = {300, 300};
    cover.setTakesTaps(true);
    cover.setShown(false);
    Object& decoration = scene->create("Sparkles");  // draws on top but lets taps through
    decoration.rect().size = {300, 300};
    auto problems = scene->resolveBindings(registry);
    // The message is built only when the check fails, so front() is not reached on an empty list.
    ASSERT_TRUE(problems.empty()) << problems.front();
    engine->setScene(std::move(scene));
    frames(1);

    const float cx = 270, cy = 480;  // centre of a 540 x 960 screen
    engine->queueTap(cx, cy);
    frames(1);
    EXPECT_EQ(Probe::journal.back(), "m.Say under");
    // The tap also selects the button it landed on, besides running its binding.
    EXPECT_EQ(engine->selected().get(), &under);

    // Cover takes taps but has no button, so it swallows the tap: nothing is written, and the
    // button beneath does not get it.
    cover.setShown(true);
    Probe::journal.clear();
    engine->queueTap(cx, cy);
    frames(1);
    EXPECT_TRUE(Probe::journal.empty());
    engine->queueTap(10, 10);  // outside everything
    frames(1);
    EXPECT_TRUE(Probe::journal.empty());
    (void)p;
}

// The objects that survive scene loads (the ad overlay, say) lie over the whole scene:
// where one of them is, a tap never reaches the scene beneath, though the scene's
// objects come later in their own tree; beside it, or with it hidden, the scene takes it.
TEST_F(CoreTest, ObjectsKeptAcrossScenesTakeTapsBeforeTheScene) {
    auto first = std::make_unique<Scene>("A");
    Object& cover = first->create("AdCover");
    cover.rect().size = {100, 100};
    cover.setTakesTaps(true);
    cover.button().emplace();
    engine->setScene(std::move(first));
    engine->keepAcrossScenes(cover);
    auto second = std::make_unique<Scene>("B");
    Object& door = second->create("Door");
    door.rect().size = {400, 400};
    door.setTakesTaps(true);
    door.button().emplace();
    engine->setScene(std::move(second));
    frames(1);

    const float cx = 270, cy = 480;  // centre of a 540 x 960 screen
    struct Case {
        const char* what;
        float x, y;
        bool coverShown;
        Object* hit;
    };
    for (const Case& t : {Case{"on the cover", cx, cy, true, &cover}, Case{"beside it", cx + 100, cy, true, &door},
                          Case{"on it hidden", cx, cy, false, &door}}) {
        cover.setShown(t.coverShown);
        EXPECT_EQ(engine->hitTest(t.x, t.y), t.hit) << t.what;
        engine->queueTap(t.x, t.y);
        frames(1);
        EXPECT_EQ(engine->selected().get(), t.hit) << t.what;
    }
}

TEST_F(CoreTest, BindingProblemsAreReported) {
    auto scene = std::make_unique<Scene>("T");
    // Two Probes in one scene, so that a binding to "Probe" has to name its object.
    attach(scene->create("M1"), "Probe", "1");
    attach(scene->create("M2"), "Probe", "2");
    auto& b = scene->create("B").button().emplace().bindings;
    // Each of the five bindings has one thing wrong, and the problems come back in the order of
    // the bindings, which the indexes below rely on.
    b.push_back(Binding{"Nope", "Ping", "", "", {}});
    // Early is a registered type but no object here has one. That M1 and M2 hold the same C++
    // class does not count, because the lookup goes by registered name.
    b.push_back(Binding{"Early", "Ping", "", "", {}});
    b.push_back(Binding{"Probe", "Ping", "", "", {}});
    // M1 settles which Probe is meant, in this binding and the next, so what is left to report is
    // the argument here and the operation there.
    b.push_back(Binding{"Probe", "Add", "two", "M1", {}});
    b.push_back(Binding{"Probe", "Fly", "", "M1", {}});
    auto problems = scene->resolveBindings(registry);
    ASSERT_EQ(problems.size(), 5u);
    EXPECT_NE(problems[0].find("unknown component type \"Nope\""), std::string::npos);
    EXPECT_NE(problems[1].find("no Early component"), std::string::npos);
    EXPECT_NE(problems[2].find("several Probe components"), std::string::npos);
    EXPECT_NE(problems[3].find("takes an integer; the binding's arg is a string"), std::string::npos);
    EXPECT_NE(problems[4].find("no operation \"Fly\""), std::string::npos);
}

TEST_F(CoreTest, AnimationEndsWithAnEventThatHidesItsObject) {
    struct Fade : Component {
        void fadeEnd() { self().hide(); }
    };
    // The clip's event below carries the name of this operation, which is how the end of the
    // animation reaches the component.
    registry.add<Fade>("Fade").op("fadeEnd", &Fade::fadeEnd, "hides the overlay");
    auto scene = std::make_unique<Scene>("T");
    Object& overlay = scene->create("objImg_Fade");
    overlay.image().emplace();
    auto anim = std::make_unique<Animator>();
    AnimState s;
    s.name = "fade";
    s.clip.duration = 0.5f;
    // Alpha falls evenly from 1 to 0 over half a second, which is 30 frames, and the event sits on
    // the clip's last moment.
    s.clip.alpha = {{0.f, 1.f}, {0.5f, 0.f}};
    s.clip.events = {{0.5f, "fadeEnd"}};
    anim->states.push_back(s);
    anim->defaultState = "fade";
    overlay.setAnimator(std::move(anim));
    overlay.addComponent(registry.find("Fade")->instantiate());
    // Hidden at first, so that the first round starts by showing the object just as the second
    // does.
    overlay.setShown(false);
    engine->setScene(std::move(scene));

    for (int round = 0; round < 2; ++round) {  // shown again, it plays again
        overlay.setShown(true);
        // The first frame after showing plays the clip at time 0, so 16 frames advance it by 15
        // steps: alpha is 1 - 15/30 = 0.5.
        frames(16);
        EXPECT_TRUE(overlay.shown());
        EXPECT_NEAR(overlay.image()->tint.a, 1.f - 15.f / 30.f, 0.01f);
        // Step 30 reaches 0.5 s, where the event fires and hides the object. The second round
        // passes only if showing the object starts the clip from its beginning again.
        frames(15);
        EXPECT_FALSE(overlay.shown()) << "round " << round;
    }
}

TEST_F(CoreTest, RemovedObjectsReadAsEmptyThroughTheirHandles) {
    auto scene = std::make_unique<Scene>("T");
    Object& o = scene->create("Gone");
    Probe& p = attach(o, "Probe", "p");
    // Two ways to watch the removal, a handle to the object and a weak pointer to its component.
    // Neither may keep its target alive, or the checks below would fail.
    ObjectRef ref = o.shared_from_this();
    std::weak_ptr<Component> comp = p.weak_from_this();
    engine->setScene(std::move(scene));
    frames(1);
    // The component removes the very object it sits on. The lookup by name loses the object at
    // once, while the handles are checked a frame later; after that frame p and o refer to
    // destroyed things and must not be used.
    p.removeObject(ref);
    EXPECT_EQ(engine->findShown("Gone"), nullptr);
    frames(1);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(comp.expired());
    ref.show();  // a call on an empty handle does nothing
    EXPECT_EQ(ref.text(), "");
}

// A removed object is freed only at the end of the frame, but it is gone at once: its
// subtree shows nothing and takes no tap for the rest of the frame, whatever its own
// shown flags say.
TEST_F(CoreTest, AnObjectRemovedThisFrameIsNotShown) {
    auto scene = std::make_unique<Scene>("T");
    Probe& p = attach(scene->create("Manager"), "Probe", "m");
    Object& panel = scene->create("Panel");
    Object& button = scene->create("Button", &panel);
    button.rect().size = {200, 200};
    button.setTakesTaps(true);
    button.button().emplace().bindings.push_back(Binding{"Probe", "Say", "pressed", "", {}});
    auto problems = scene->resolveBindings(registry);
    ASSERT_TRUE(problems.empty()) << problems.front();
    engine->setScene(std::move(scene));
    frames(1);
    const float cx = 270, cy = 480;
    ASSERT_EQ(engine->hitTest(cx, cy), &button);

    p.removeObject(panel.shared_from_this());
    EXPECT_FALSE(panel.shownInScene());
    EXPECT_FALSE(button.shownInScene());
    EXPECT_EQ(engine->hitTest(cx, cy), nullptr);
    Probe::journal.clear();
    engine->queueTap(cx, cy);  // handled before the frame's end frees the panel
    frames(1);
    EXPECT_TRUE(Probe::journal.empty()) << Probe::journal.front();
}

TEST_F(CoreTest, ObjectsKeptAcrossScenesSurviveALoad) {
    auto scene = std::make_unique<Scene>("A");
    Object& banner = scene->create("Banner");
    Probe& p = attach(banner, "Probe", "b");
    engine->setScene(std::move(scene));
    frames(1);
    // Called on a component, but it is the whole object that is kept. It has to come before the
    // load, which would otherwise end the object with its scene.
    p.keepAcrossScenes();
    engine->setScene(std::make_unique<Scene>("B"));
    // The address is the same: the object itself is carried over, not a copy of it.
    EXPECT_EQ(engine->findShown("Banner"), &banner);
    frames(1);
    // The move to another scene does not start the component a second time.
    EXPECT_EQ(std::count(Probe::journal.begin(), Probe::journal.end(), "b.start"), 1);
}

TEST_F(CoreTest, WorldPositionsAreScreenPixelsAndWriteBackAsLayoutPositions) {
    auto scene = std::make_unique<Scene>("T");
    scene->setScreen(750, 1334);
    Object& strip = scene->create("Strip");
    Object& panel = scene->create("objPanel1", &strip);
    panel.setLayoutPosition({-750, 0, 0});
    Scene* s = scene.get();
    engine->setScreen(ScreenInfo{1080, 1920, {0, 0, 1080, 1920}});
    engine->setScene(std::move(scene));
    EXPECT_FLOAT_EQ(s->scale(), 1080.f / 750.f);
    Vec3 w = panel.worldPosition();
    // The scale is 1.44, so 750 units to the left are 1080 pixels, counted from the screen's
    // centre at 540.
    EXPECT_FLOAT_EQ(w.x, 540.f - 1080.f);
    // 108 pixels are 75 units at a scale of 1.44, so the layout position goes from -750 to -675.
    panel.setWorldPosition({w.x + 108.f, w.y, 0});
    EXPECT_NEAR(panel.layoutPosition().x, -675.f, 1e-3);
}

// A square window, a landscape browser or a rotated tablet gets a centred portrait frame
// at most 0.75 as wide as it is high: the game sees the frame as its screen, draws and
// takes taps only inside it, and what lies beside it stays out of play.
TEST_F(CoreTest, AWideScreenLaysTheGameOutInACentredPortraitFrame) {
    struct Case {
        int width, height;
        Rect frame;
    };
    // The frame's width and left edge are whole pixels, rounded down. For 2436 x 1125, 0.75 of the
    // height is 843.75, giving a width of 843; the 1593 pixels left over put the edge at 796.
    const Case cases[] = {
        {540, 960, {0, 0, 540, 960}},
        {1536, 2048, {0, 0, 1536, 2048}},  // exactly 0.75: the whole screen
        {1537, 2048, {0, 0, 1536, 2048}},  // a pixel wider: the frame fills all but it
        {800, 800, {100, 0, 600, 800}},
        {1920, 1080, {555, 0, 810, 1080}},
        {2436, 1125, {796, 0, 843, 1125}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        engine->setScreen(ScreenInfo{c.width, c.height, {0, 0, float(c.width), float(c.height)}});
        EXPECT_EQ(engine->gameFrame(), c.frame);
        EXPECT_EQ(engine->gameScreen().width, int(c.frame.w));
        EXPECT_EQ(engine->gameScreen().height, int(c.frame.h));
        // The safe area is measured from the frame's own corner, so it starts at 0 even where the
        // frame itself starts at 555. Only screen() still gives the whole window.
        EXPECT_EQ(engine->gameScreen().safeArea, (Rect{0, 0, c.frame.w, c.frame.h}));
        EXPECT_EQ(engine->screen().width, c.width);
    }

    // 800 x 800: a 1000 x 1333 canvas drawn at 0.6 pixels a unit from x = 100.
    engine->setScreen(ScreenInfo{800, 800, {0, 0, 800, 800}});
    auto scene = std::make_unique<Scene>("T");
    Probe& p = attach(scene->create("Manager"), "Probe", "m");
    Object& corner = scene->create("Corner");  // pokes 100 units out of the canvas's left edge
    // Ties the button's lower left corner to that of the canvas. From there it covers -100 to 100
    // units across and 0 to 100 up, which on the window is x 40 to 160 and y 740 to 800.
    corner.rect().anchorMin = corner.rect().anchorMax = corner.rect().pivot = {0, 0};
    corner.rect().position = {-100, 0, 0};
    corner.rect().size = {200, 100};
    corner.setTakesTaps(true);
    corner.button().emplace().bindings.push_back(Binding{"Probe", "Say", "corner", "", {}});
    Scene* s = scene.get();
    ASSERT_TRUE(scene->resolveBindings(registry).empty());
    engine->setScene(std::move(scene));
    frames(1);
    EXPECT_FLOAT_EQ(s->scale(), 0.6f);
    EXPECT_EQ(s->canvasSize().x, 1000.f);
    EXPECT_NEAR(corner.worldPosition().x, 100 - 60, 1e-3);
    // A component asking for the screen gets the frame's 600 pixels, not the window's 800.
    EXPECT_EQ(p.screen().width, 600);

    engine->queueTap(130, 770);  // inside the frame, on the corner button
    frames(1);
    EXPECT_EQ(Probe::journal.back(), "m.Say corner");
    Probe::journal.clear();
    // x = 70 lies within the button's 40 to 160 but left of the frame's edge at 100.
    engine->queueTap(70, 770);  // still on the button's rectangle, but beside the frame
    frames(1);
    EXPECT_TRUE(Probe::journal.empty());
    EXPECT_EQ(engine->hitTest(70, 770), nullptr);
}

}  // namespace
}  // namespace wr
