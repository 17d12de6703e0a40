// The explorer in-process: a snapshot puts a scene back as it was, and each fixture's
// planted soft-lock is found, with the shortest way there.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "engine/engine.h"
#include "engine/snapshot.h"
#include "game/components.h"
#include "game/explore_rules.h"
#include "qa/dump.h"
#include "qa/explore/explore.h"
#include "qa/explore/explore_log.h"
#include "scenefile/assets.h"
#include "scenefile/scene_loader.h"
#include "sim/memory_services.h"

namespace wr {
namespace {

// One fixture scene of tests/explore/assets on a headless engine with an empty save.
class ExploreFixture : public ::testing::Test {
protected:
    // Builds the engine on one fixture scene in dependency order: the registry and catalog must be
    // filled before the loader reads the scene. The services carry pointers to this fixture's log
    // and catalog, so both have to live as long as the engine. A scene that fails to load ends
    // this method before the rules are set.
    void load(const std::string& scene) {
        registerGameComponents(registry);
        catalog = AssetCatalog::scan(std::string(WR_TEST_DIR) + "/explore/assets");
        loader = std::make_unique<SceneLoader>(registry, catalog);
        Services s = host.services();
        s.log = &log;
        s.sprites = &catalog;
        engine = std::make_unique<Engine>(registry, s);
        std::vector<std::string> errors;
        auto built = loader->load(scene, errors);
        ASSERT_TRUE(built) << (errors.empty() ? "" : errors.front());
        engine->setScene(std::move(built));
        // The game's own rules are narrowed to the one fixture: the search starts in this scene,
        // and a single "load" line stands for the way from the title, which the scripts then carry
        // near their start.
        rules = gameExploreRules();
        rules.scene = scene;
        rules.fromTitle = {"load " + scene};
    }
    // Finds hidden objects as well as shown ones, which the checks on Rose and RoseLock rely on.
    // The name must exist: the count check does not end the method, and the first match is
    // dereferenced right after it.
    Object& named(const std::string& name) {
        auto all = engine->findAll(name);
        EXPECT_EQ(all.size(), 1u) << name;
        return *all.front();
    }
    // Taps a dial until its text reads the symbol, running one frame after each tap. A dial that
    // already shows it gets no tap. The dial must be shown, since it is looked up afresh each
    // time. After 12 taps it gives up silently, and the caller's later checks catch that.
    void tapUntil(const std::string& dial, const std::string& symbol) {
        for (int i = 0; i < 12 && engine->findShown(dial)->text()->value != symbol; ++i) {
            engine->press(*engine->findShown(dial));
            engine->frame(1.0 / 60);
        }
    }

    // Members are destroyed in reverse order, so the engine goes before the log, host, catalog and
    // registry it was built on. Keep it declared after them.
    Registry registry;
    AssetCatalog catalog;
    std::unique_ptr<SceneLoader> loader;
    MemoryHost host;
    ExploreLog log;
    std::unique_ptr<Engine> engine;
    ExploreRules rules;
};

TEST_F(ExploreFixture, ARestoreRewindsObjectsFieldsClockAndDelayedCalls) {
    load("PrizeTwice");
    engine->frame(1.0 / 60);
    const SnapshotLayout layout = SnapshotLayout::of(*engine);
    Snapshot before;
    std::string why;
    ASSERT_TRUE(Snapshot::take(*engine, layout, before, why)) << why;
    const double time = engine->time();

    // The rose lock's code: the match schedules the unlock a second later.
    tapUntil("ButtonUB (0)", "2");
    tapUntil("ButtonUB (2)", "4");
    tapUntil("ButtonUB (3)", "1");
    // The match has happened but its call has not fired. Even 12 taps on each of three dials are
    // only 36 frames, 0.6 s, so the taps cannot use up the second's delay.
    EXPECT_EQ(engine->pendingDelayed().size(), 1u);
    std::string reading;
    Component* lock = nullptr;
    for (Component* c : engine->components())
        if (c->typeName() == "GimmickAction") lock = c;
    ASSERT_TRUE(lock);
    // 70 frames of 1/60 s are about 1.17 s, enough to pass the one-second delay.
    for (int i = 0; i < 70; ++i) engine->frame(1.0 / 60);
    ASSERT_TRUE(named("Rose").shown());
    ASSERT_FALSE(named("RoseLock").shown());

    before.restore(*engine, layout);
    EXPECT_FALSE(named("Rose").shown());
    EXPECT_TRUE(named("RoseLock").shown());
    EXPECT_EQ(named("ButtonUB (0)").text()->value, "0");
    EXPECT_EQ(named("ButtonUB (3)").text()->value, "0");
    EXPECT_DOUBLE_EQ(engine->time(), time);
    // The snapshot was taken before the match, so the rewound engine must hold no unlock call.
    EXPECT_TRUE(engine->pendingDelayed().empty());
    // The dials' texts alone would not show whether the lock's own field was rewound. The pointer
    // found before the restore is used again here, so the restore has to keep the component in
    // place.
    ASSERT_TRUE(readField(*engine, *lock, "strCode", reading));
    EXPECT_EQ(reading, "");

    // And the restored scene plays on as the first time: the same code opens it again.
    tapUntil("ButtonUB (0)", "2");
    tapUntil("ButtonUB (2)", "4");
    tapUntil("ButtonUB (3)", "1");
    for (int i = 0; i < 70; ++i) engine->frame(1.0 / 60);
    EXPECT_TRUE(named("Rose").shown());
}

TEST_F(ExploreFixture, ADelayedCallPendingAtTheSnapshotFiresAfterTheRestore) {
    load("PrizeTwice");
    engine->frame(1.0 / 60);
    const SnapshotLayout layout = SnapshotLayout::of(*engine);
    tapUntil("ButtonUB (0)", "2");
    tapUntil("ButtonUB (2)", "4");
    tapUntil("ButtonUB (3)", "1");
    Snapshot matched;
    std::string why;
    ASSERT_TRUE(Snapshot::take(*engine, layout, matched, why)) << why;
    // Lets the call fire once before the restore, so that the restore has to bring back a call
    // that is already spent and not merely leave a waiting one alone.
    for (int i = 0; i < 70; ++i) engine->frame(1.0 / 60);
    matched.restore(*engine, layout);
    EXPECT_FALSE(named("Rose").shown());
    for (int i = 0; i < 70; ++i) engine->frame(1.0 / 60);
    EXPECT_TRUE(named("Rose").shown());
}

// Snapshots taken one like another keep what they agree on once: each still puts back
// its own scene, and dropping the one that lent the rest leaves it to the other.
TEST_F(ExploreFixture, ASnapshotTakenLikeAnotherSharesWhatDidNotChange) {
    load("PrizeTwice");
    engine->frame(1.0 / 60);
    const SnapshotLayout layout = SnapshotLayout::of(*engine);
    auto before = std::make_unique<Snapshot>();
    std::string why;
    ASSERT_TRUE(Snapshot::take(*engine, layout, *before, why)) << why;
    // The size while nothing is shared yet, the measure for both snapshots below.
    const size_t whole = before->ownBytes();

    tapUntil("ButtonUB (2)", "4");
    named("RoseLock").setShown(false);
    Snapshot after;
    ASSERT_TRUE(Snapshot::take(*engine, layout, after, why, before.get())) << why;
    EXPECT_LT(after.ownBytes(), whole);
    // What the two agree on counts as neither's own, so the earlier snapshot shrinks too.
    EXPECT_LT(before->ownBytes(), whole);

    before->restore(*engine, layout);
    EXPECT_TRUE(named("RoseLock").shown());
    EXPECT_EQ(named("ButtonUB (2)").text()->value, "0");
    after.restore(*engine, layout);
    EXPECT_FALSE(named("RoseLock").shown());
    EXPECT_EQ(named("ButtonUB (2)").text()->value, "4");
    // The lock was hidden by hand and no code was entered, so the prize must still be hidden.
    EXPECT_FALSE(named("Rose").shown());

    const size_t shared = after.ownBytes();
    before.reset();
    // With the other snapshot gone, the parts once shared belong to this one alone and count as
    // its own.
    EXPECT_GT(after.ownBytes(), shared);
    after.restore(*engine, layout);
    EXPECT_FALSE(named("RoseLock").shown());
    // This dial was never tapped, so its value is one both snapshots agreed on.
    EXPECT_EQ(named("ButtonUB (0)").text()->value, "0");
}

// The reason is matched as a part of the reported one, but the action count must be exact.
struct Planted {
    const char* scene;
    const char* reason;
    int actions;  // the shortest way into it
};
// GoogleTest finds this by argument type and prints the scene's name in failure messages instead
// of the struct's raw bytes.
void PrintTo(const Planted& planted, std::ostream* out) { *out << planted.scene; }

class PlantedSoftLock : public ExploreFixture, public ::testing::WithParamInterface<Planted> {};

TEST_P(PlantedSoftLock, IsFoundWithTheShortestScriptThatLeadsThere) {
    const Planted planted = GetParam();
    load(planted.scene);
    const ExploreReport report = explore(*engine, rules, ExploreSettings{});
    EXPECT_FALSE(report.clean());
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(report.errors.empty()) << report.errors.front();
    ASSERT_TRUE(report.playthrough.has_value()) << "the fixture can be finished the right way";
    ASSERT_FALSE(report.softLocks.empty());
    const ExploreReport::Script& first = report.softLocks.front();
    EXPECT_NE(first.reason.find(planted.reason), std::string::npos) << first.reason;
    EXPECT_EQ(first.actions, planted.actions);
    // The script goes there from the title and ends with the state it reaches.
    EXPECT_EQ(first.lines.at(1), "load " + std::string(planted.scene));
    EXPECT_NE(std::find(first.lines.begin(), first.lines.end(), "# the state it reaches"), first.lines.end());
}

// The last argument names each case after its scene. GoogleTest allows only letters, digits and
// underscores there, and no two cases may share a name.
INSTANTIATE_TEST_SUITE_P(Fixtures, PlantedSoftLock,
                         ::testing::Values(Planted{"UsedUpEarly",
                                                   "cannot be reached after place item_wand01 on LastSpell", 2},
                                           Planted{"LostOnRestart", "cannot be reached after restart", 3},
                                           Planted{"PrizeTwice", "item_rose01 is in the bar twice", 5}),
                         [](const auto& info) { return std::string(info.param.scene); });

TEST_F(ExploreFixture, TheWayOutOfEachFixtureIsItsShortestPlaythrough) {
    load("UsedUpEarly");
    const ExploreReport report = explore(*engine, rules, ExploreSettings{});
    ASSERT_TRUE(report.playthrough.has_value());
    EXPECT_EQ(report.playthrough->actions, 3);  // the wand, its first spell, the way out
    const auto& lines = report.playthrough->lines;
    EXPECT_EQ(lines.back(), "expect scene EndScene");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "tap FirstSpell"), lines.end());
    // Placing the wand on LastSpell is this fixture's soft-lock, so the winning script must not
    // tap it.
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "tap LastSpell"), lines.end());
}

// ManyPebbles has 2^24 states: each bound stops it, with the report of what was explored
// and no soft-lock it could not see through (the ending unseen at the time bound of 0 s).
struct Bound {
    const char* name;
    // Changes one setting on top of the defaults, so each case tests a single bound.
    std::function<void(ExploreSettings&)> set;
    const char* stoppedAt;
    // Must equal a whole entry of the report's errors, not just a part of one.
    const char* line;
    bool endingSeen;
};
void PrintTo(const Bound& bound, std::ostream* out) { *out << bound.name; }

class BoundedSearch : public ExploreFixture, public ::testing::WithParamInterface<Bound> {};

TEST_P(BoundedSearch, StopsWithTheReportSoFar) {
    const Bound bound = GetParam();
    load("ManyPebbles");
    ExploreSettings settings;
    bound.set(settings);
    const ExploreReport report = explore(*engine, rules, settings);
    EXPECT_FALSE(report.complete);
    EXPECT_EQ(report.stoppedAt, bound.stoppedAt);
    EXPECT_NE(std::find(report.errors.begin(), report.errors.end(), bound.line), report.errors.end())
        << (report.errors.empty() ? "no errors" : report.errors.front());
    // States left unexplored at the stop must not be taken for dead ends.
    EXPECT_TRUE(report.softLocks.empty()) << report.softLocks.front().reason;
    EXPECT_EQ(report.deadStates, 0);
    EXPECT_EQ(report.playthrough.has_value(), bound.endingSeen);
    // Although no soft-lock was found, a search that was cut off must not pass as clean.
    EXPECT_FALSE(report.clean());
    std::ostringstream printed;
    report.print(printed);
    EXPECT_NE(printed.str().find("(incomplete: stopped at " + std::string(bound.stoppedAt) + ")"), std::string::npos)
        << printed.str();
}

// 1 << 20 bytes is the 1 MiB named in the expected line. The ending turns up within 300 states and
// within that memory, while a limit of 0 s stops the search before it is seen.
INSTANTIATE_TEST_SUITE_P(
    Bounds, BoundedSearch,
    ::testing::Values(Bound{"States", [](ExploreSettings& s) { s.maxStates = 300; }, "the state limit",
                            "stopped at 300 states", true},
                      Bound{"Memory", [](ExploreSettings& s) { s.maxBytes = 1 << 20; }, "the memory bound",
                            "stopped at the memory bound: 1 MiB", true},
                      Bound{"Time", [](ExploreSettings& s) { s.maxSeconds = 0; }, "the time bound",
                            "stopped at the time bound: 0 s", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wr
