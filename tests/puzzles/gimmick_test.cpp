// The code locks on a small scene: three lock close-ups whose dials share their names,
// an event system that reports the tapped dial, and the lock component with every one
// of its scene objects.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../support/bind_by_name.h"
#include "engine/engine.h"
#include "puzzles/register.h"
#include "sim/memory_services.h"

namespace wr {
namespace {

// Plays the code locks as a player would: dials are set to chosen symbols, one is pressed through
// the engine, and the tests then read labels, log lines, sounds, saved values and shown objects. A
// table of three locks supplies the names, dial counts and codes that most test loops work from.
// build() has to run before the other helpers, because it fills the scene, component and dial
// pointers and sets the marks from which log lines and sounds are counted. Scene time advances
// through frames() in steps of a sixtieth of a second, so 60 steps make the one-second wait
// between a match and its unlock.
constexpr double kFrame = 1.0 / 60.0;

// The values index kLockScenes, the fixture's dials array and the unlockLogs table, so all of them
// must keep this order.
enum LockId { kDoor, kRose, kFreezer };

// The dial count must equal the length of the code, since tests index the code by dial: WITCH has
// 5 letters for 5 dials. The handler and reading strings are looked up by name in the registered
// component, so they must match its registration exactly.
struct LockScene {
    const char* closeUp;
    const char* opener;
    const char* handler;
    int dials;
    const char* code;
    const char* reading;  // the field that keeps the last reading
};
const LockScene kLockScenes[] = {
    {"objGK_door", "objBtnGK_door", "doorBKBtnClick", 5, "WITCH", "strEng"},
    {"objGK_rose", "objBtnGK_rose", "roseGKBtnClick", 4, "2041", "strCode"},
    {"objGK_freez", "objBtnGK_freez", "freezGKBtnClick", 4, "1234", "strCode"},
};

std::string dialName(int i) { return "ButtonUB (" + std::to_string(i) + ")"; }

// Googletest makes a new fixture for each test, but build() may run several times within one. The
// host outlives those rebuilds, so saved values, log lines and sounds carry over until a test
// clears the store or the marks move on. The engine is declared after the host and registry it is
// given, so it is destroyed before them.
struct LockTest : ::testing::Test {
    MemoryHost host;
    Registry registry;
    std::unique_ptr<Engine> engine;
    // Not owning: the engine takes the scene over in build(). The next build() replaces this
    // pointer, the component and the dials, so none of them may be kept across a rebuild.
    Scene* scene = nullptr;
    Component* gimmick = nullptr;
    std::vector<Object*> dials[3];
    size_t logMark = 0;
    size_t soundMark = 0;

    LockTest() {
        registerEngineComponents(registry);
        registerPuzzles(registry);
        engine = std::make_unique<Engine>(registry, host.services());
    }

    // Every lock closed, its dials at their first symbol; the opening buttons shown.
    void build(bool withEventSystem = true) {
        auto built = std::make_unique<Scene>("GameScene");
        scene = built.get();
        if (withEventSystem) built->create("EventSystem").addComponent(registry.find("EventSystem")->instantiate());
        Object& manager = built->create("GameManager");
        manager.setSoundSource(true);
        auto component = registry.find("GimmickAction")->instantiate();
        manager.addComponent(component);
        gimmick = component.get();
        for (int lock = 0; lock < 3; ++lock) {
            const LockScene& l = kLockScenes[lock];
            Object& view = built->create(l.closeUp);
            view.setShown(false);
            // Without this a second build() would append after the old pointers, and index 0 would
            // still mean a dial of the previous scene.
            dials[lock].clear();
            for (int i = 0; i < l.dials; ++i) {
                Object& dial = built->create(dialName(i), &view);
                dial.setTakesTaps(true);
                dial.setText(lock == kDoor ? "A" : "0");
                dial.setSprite(Sprite{lock == kFreezer ? "freez0" : "dial"});
                // The handler is bound by the name of its target object. resolveBindings() below
                // checks these names once the whole scene exists.
                dial.button().emplace().bindings.push_back(Binding{"GimmickAction", l.handler, "", "GameManager", {}});
                dials[lock].push_back(&dial);
            }
            built->create(l.opener);
        }
        // A known starting number, so tests can tell the door's change to 11 from a lock that
        // leaves the hint alone.
        built->create("txtHintNo").setText("7");
        testing::ByName how;
        how.sprite = [](const std::string& field) { return "freez" + field.substr(3); };  // spr0: freez0
        how.sound = testing::fieldName;
        testing::bindByName(registry, *gimmick, *built, how);
        auto problems = built->resolveBindings(registry);
        // The message is evaluated only on failure, so front() is not reached on an empty list. A
        // failure leaves build() before the scene is handed to the engine.
        ASSERT_TRUE(problems.empty()) << problems.front();
        engine->setScene(std::move(built));
        // Runs the first frame before the marks are taken, so whatever it logs or plays is not
        // counted against the taps.
        frames(1);
        logMark = host.log.lines().size();
        soundMark = host.audio.played().size();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(kFrame);
    }
    // Expects the name to exist and takes the first match. Dials share names across the close-ups,
    // so they are reached through the dials array instead.
    Object& object(const std::string& name) { return *scene->all(name).front(); }
    bool shown(const std::string& name) { return object(name).shown(); }

    // The close-up of LOCK open, the others closed, as the scene keeps them.
    void open(LockId lock) {
        for (int l = 0; l < 3; ++l) object(kLockScenes[l].closeUp).setShown(l == lock);
    }
    // Sets dials from the first one on and leaves the rest as they are, so a single label changes
    // dial 0 alone. The list must not be longer than the lock's row.
    void setDials(LockId lock, const std::vector<std::string>& labels) {
        for (size_t i = 0; i < labels.size(); ++i) dials[lock][i]->setText(labels[i]);
    }
    std::string label(LockId lock, int dial) { return dials[lock][size_t(dial)]->text()->value; }
    std::string sprite(LockId lock, int dial) { return dials[lock][size_t(dial)]->image()->sprite.name; }
    void tap(LockId lock, int dial) { engine->press(*dials[lock][size_t(dial)]); }
    // The door reads strEng, while the two digit locks share strCode, which therefore holds the
    // reading of whichever was compared last.
    std::string reading(LockId lock) {
        return registry.find("GimmickAction")->field(kLockScenes[lock].reading)->in<std::string>(*gimmick);
    }

    // Log lines written since the last call (or since the scene started).
    std::vector<std::string> newLog() {
        const auto& lines = host.log.lines();
        std::vector<std::string> out(lines.begin() + long(logMark), lines.end());
        logMark = lines.size();
        return out;
    }
    // Times CLIP was played since the scene started.
    int played(const std::string& clip) const {
        const auto& sounds = host.audio.played();
        return int(std::count(sounds.begin() + long(soundMark), sounds.end(), clip));
    }
};

// Splits by single char, which suits the one-byte symbols of the codes: "2041" gives "2", "0",
// "4", "1".
std::vector<std::string> symbols(const std::string& text) {
    std::vector<std::string> out;
    for (char c : text) out.emplace_back(1, c);
    return out;
}

// Taps dial 1 and leaves the others at their first symbol, so the door's first reading is ABAAA
// and no code can form on the way. The last label repeats the first to prove the wrap: 13 door
// labels mean 12 taps.
TEST_F(LockTest, EachDialRunsThroughItsSymbolsAndBackToTheFirst) {
    struct Cycle {
        LockId lock;
        const char* labels;   // from the starting symbol, one tap each
        const char* sprites;  // freezer only: the digit of the picture shown after each tap
    };
    const Cycle cycles[] = {
        {kDoor, "ABCEFHILSTUWA", nullptr},
        {kRose, "01234567890", nullptr},
        {kFreezer, "012340", "12340"},
    };
    for (const Cycle& c : cycles) {
        SCOPED_TRACE(kLockScenes[c.lock].closeUp);
        build();
        open(c.lock);
        const std::string labels = c.labels;
        for (size_t i = 1; i < labels.size(); ++i) {
            tap(c.lock, 1);
            EXPECT_EQ(label(c.lock, 1), labels.substr(i, 1)) << "tap " << i;
            if (c.sprites) {
                EXPECT_EQ(sprite(c.lock, 1), "freez" + std::string(1, c.sprites[i - 1])) << "tap " << i;
            }
            std::string row;
            for (int d = 0; d < kLockScenes[c.lock].dials; ++d) row += label(c.lock, d);
            std::vector<std::string> expected = {"解除コード: " + row};
            if (c.lock != kDoor) expected.insert(expected.begin(), dialName(1));  // digit dials name themselves
            EXPECT_EQ(newLog(), expected) << "tap " << i;
        }
        EXPECT_EQ(played("se6btn"), int(labels.size()) - 1);
        EXPECT_EQ(played("seUnlock"), 0);
    }
}

TEST_F(LockTest, ADoorDialShowingNoneOfItsLettersStartsOverAtA) {
    build();
    open(kDoor);
    // One letter outside the dial's set, one it skips between C and E, one in the wrong case, and
    // one label of two valid letters: the whole label has to match a symbol.
    for (const char* odd : {"Z", "D", "w", "AW"}) {
        setDials(kDoor, {odd});
        tap(kDoor, 0);
        EXPECT_EQ(label(kDoor, 0), "A") << odd;
    }
}

TEST_F(LockTest, TheCodeFormsOnTheLastTapWhicheverDialThatIs) {
    struct Case {
        LockId lock;
        // For the door, U, H, S, B and F each step to W, I, T, C and H. In the rose lock the 0 is
        // reached from 9, so that case also covers the wrap.
        const char* oneTapShort;  // each dial's symbol before the code's
        const char* matchLog;
    };
    const Case cases[] = {
        {kDoor, "UHSBF", "doorギミック解除!"},
        {kRose, "1930", "2041!"},
        {kFreezer, "0123", "Freez!"},
    };
    for (const Case& c : cases) {
        const LockScene& l = kLockScenes[c.lock];
        for (int last = 0; last < l.dials; ++last) {
            SCOPED_TRACE(std::string(l.closeUp) + " dial " + std::to_string(last));
            // A door match is saved, and a saved door starts open, so the next pass needs an empty
            // store.
            host.store.clearAll();
            build();
            open(c.lock);
            auto labels = symbols(l.code);
            // Puts just this dial one step back: with last = 0 the door reads UITCH, and the tap
            // turns U into W.
            labels[size_t(last)] = std::string(1, c.oneTapShort[last]);
            setDials(c.lock, labels);
            tap(c.lock, last);
            std::vector<std::string> expected = {std::string("解除コード: ") + l.code, c.matchLog};
            if (c.lock != kDoor) expected.insert(expected.begin(), dialName(last));
            EXPECT_EQ(newLog(), expected);
            EXPECT_EQ(reading(c.lock), l.code);
            EXPECT_EQ(played("seUnlock"), 1);
        }
    }
}

TEST_F(LockTest, AMatchOpensTheLockOneSecondLaterEvenIfThePlayerTapsOn) {
    struct Case {
        LockId lock;
        std::vector<std::string> shownAtMatch;
        std::vector<std::string> prize;
    };
    const Case cases[] = {
        {kDoor, {"objDK_door"}, {"objImgUP_door02", "objBtn_mv01"}},
        {kRose, {"objDK_rose", "objImgUP_rose02"}, {"objBtnGet_rose01"}},
        {kFreezer, {"objDK_freez", "objImgUP_freez02"}, {"objBtnGet_gingerman01"}},
    };
    const char* unlockLogs[] = {"door解除!", "rose解除!", "freez解除!"};
    for (const Case& c : cases) {
        const LockScene& l = kLockScenes[c.lock];
        SCOPED_TRACE(l.closeUp);
        host.store.clearAll();
        build();
        open(c.lock);
        const int last = l.dials - 1;
        auto labels = symbols(l.code);
        setDials(c.lock, labels);
        // Steps the last dial back by one: H becomes F for the door, 1 becomes 0 and 4 becomes 3
        // for the others. The subtraction works because neither digit code ends in 0.
        dials[c.lock][size_t(last)]->setText(c.lock == kDoor ? "F" : std::to_string(l.code[last] - '0' - 1));
        const int savesBefore = host.store.saves;
        tap(c.lock, last);
        for (auto& name : c.shownAtMatch) EXPECT_TRUE(shown(name)) << name;
        // The door is saved at the match, so that leaving within the second keeps it open.
        if (c.lock == kDoor) {
            EXPECT_EQ(host.store.saved(), (std::map<std::string, int32_t>{{"GK_door01", 1}}));
        } else {
            EXPECT_TRUE(host.store.all().empty());
            EXPECT_EQ(host.store.saves, savesBefore);
        }

        frames(30);
        tap(c.lock, 0);  // breaks the code again; the unlock is already on its way
        // 30 and 29 frames make 59, one short of the second, so the lock must still be closed; the
        // single frame below completes it.
        frames(29);
        EXPECT_TRUE(shown(l.closeUp));
        for (auto& name : c.prize) EXPECT_FALSE(shown(name)) << name;
        frames(1);
        EXPECT_FALSE(shown(l.closeUp));
        EXPECT_FALSE(shown(l.opener));
        for (auto& name : c.prize) EXPECT_TRUE(shown(name)) << name;
        const auto& log = host.log.lines();
        // Counts over the whole log, not from the mark. That works because each lock has its own
        // line and is opened once in this test.
        EXPECT_EQ(std::count(log.begin(), log.end(), unlockLogs[c.lock]), 1);

        const bool door = c.lock == kDoor;
        EXPECT_EQ(object("txtHintNo").text()->value, door ? "11" : "7");
        EXPECT_EQ(shown("objBtnHint11"), door);
        // The door's update notice appears 90 frames, or 1.5 seconds, after the unlock, so it is
        // still hidden at 89. For the digit locks it stays hidden.
        frames(89);
        EXPECT_FALSE(shown("objHintUpdate"));
        frames(1);
        EXPECT_EQ(shown("objHintUpdate"), door);
    }
}

TEST_F(LockTest, FormingTheCodeAgainWithinTheSecondRepeatsTheMatchAndTheUnlock) {
    build();
    open(kFreezer);
    setDials(kFreezer, {"1", "2", "3", "3"});
    tap(kFreezer, 3);
    frames(10);
    // The first of these taps breaks the code and the fifth forms it again, at frame 10. Each
    // match starts its own second, so the unlocks land at frames 60 and 70, which the waits of 50
    // and 10 below separate.
    for (int i = 0; i < 5; ++i) tap(kFreezer, 3);  // once round: 0, 1, 2, 3, 4
    auto count = [&](const char* line) {
        return std::count(host.log.lines().begin(), host.log.lines().end(), std::string(line));
    };
    EXPECT_EQ(count("Freez!"), 2);
    EXPECT_EQ(played("seUnlock"), 2);
    frames(50);
    EXPECT_EQ(count("freez解除!"), 1);
    frames(10);
    EXPECT_EQ(count("freez解除!"), 2);
    EXPECT_TRUE(shown("objBtnGet_gingerman01"));
}

TEST_F(LockTest, ADigitDialWhoseLabelIsNotANumberOnlyClicks) {
    build();
    for (LockId lock : {kRose, kFreezer}) {
        open(lock);
        // "2.5" and " 3" matter most: a lenient parse such as std::stoi would take them as 2 and
        // 3, but here the whole label must be a number.
        for (const char* odd : {"x", "", "2.5", " 3"}) {
            SCOPED_TRACE(std::string(kLockScenes[lock].closeUp) + " \"" + odd + "\"");
            setDials(lock, {odd});
            const std::string pictureBefore = sprite(lock, 0);
            const int clicks = played("se6btn");
            tap(lock, 0);
            EXPECT_EQ(played("se6btn"), clicks + 1);
            EXPECT_EQ(label(lock, 0), odd);
            EXPECT_EQ(sprite(lock, 0), pictureBefore);
            EXPECT_TRUE(newLog().empty());
        }
    }
}

// In each case the tap would complete the code if the hidden dial still counted, as with UITCH
// turning into WITCH. The digit locks have already logged the dial's name by then, but no reading
// follows.
TEST_F(LockTest, ADialMissingFromTheShownObjectsEndsTheTapWithoutAComparison) {
    struct Case {
        LockId lock;
        int tapped, missing;
        std::vector<std::string> labels;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {kDoor, 0, 4, {"U", "I", "T", "C", "H"}, {}},
        {kRose, 3, 0, {"2", "0", "4", "0"}, {"ButtonUB (3)"}},
        {kFreezer, 2, 3, {"1", "2", "2", "4"}, {"ButtonUB (2)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kLockScenes[c.lock].closeUp);
        host.store.clearAll();
        build();
        open(c.lock);
        setDials(c.lock, c.labels);
        dials[c.lock][size_t(c.missing)]->setShown(false);
        const std::string before = label(c.lock, c.tapped);
        tap(c.lock, c.tapped);
        EXPECT_NE(label(c.lock, c.tapped), before);  // the tapped dial keeps its new symbol
        EXPECT_EQ(newLog(), c.log);
        EXPECT_EQ(played("seUnlock"), 0);
        EXPECT_TRUE(host.store.all().empty());
    }
}

TEST_F(LockTest, ASavedDoorComesBackOpenWithoutTheMomentOfOpening) {
    // Only 1 means open; -1 and 2 are stored to show that other non-zero values do not count. 0 is
    // not written at all and stands for a missing entry, which reads back as 0.
    for (int stored : {1, 0, -1, 2}) {
        SCOPED_TRACE(stored);
        host.store.clearAll();
        if (stored) host.store.writeInt("GK_door01", stored);
        build();
        const bool open = stored == 1;
        EXPECT_EQ(shown("objImgUP_door02"), open);
        EXPECT_EQ(shown("objBtn_mv01"), open);
        EXPECT_EQ(shown("objBtnHint11"), open);
        EXPECT_EQ(shown("objBtnGK_door"), !open);
        EXPECT_FALSE(shown("objDK_door"));
        EXPECT_TRUE(shown("objBtnGK_rose"));
        EXPECT_TRUE(shown("objBtnGK_freez"));
        // 180 frames outlast the 150 that a real opening needs from match to notice, so a late one
        // would show. The hint number stays 7 even though the hint 11 button is shown.
        frames(180);
        EXPECT_FALSE(shown("objHintUpdate"));
        EXPECT_EQ(object("txtHintNo").text()->value, "7");
        EXPECT_EQ(host.store.readInt("GK_door01"), stored);
    }
}

TEST_F(LockTest, WithoutAnEventSystemOrATappedButtonATapOnlyClicks) {
    struct Case {
        const char* what;
        bool withEventSystem;
        bool pressDial;  // false: the handler runs without any button pressed in the scene
    };
    for (const Case c : {Case{"no event system", false, true}, Case{"nothing selected", true, false}}) {
        SCOPED_TRACE(c.what);
        build(c.withEventSystem);
        open(kDoor);
        // One tap short of WITCH, so a handler that advanced the dial anyway would be caught by
        // its label, the log and the unlock sound.
        setDials(kDoor, {"U", "I", "T", "C", "H"});
        if (c.pressDial) {
            tap(kDoor, 0);
        } else {
            std::string why;
            // Calls the handler directly instead of pressing a dial, so the event system is
            // present but has no tapped button to report.
            ASSERT_TRUE(engine->call(*gimmick, "doorBKBtnClick", "", &why)) << why;
        }
        EXPECT_EQ(played("se6btn"), 1);
        EXPECT_EQ(label(kDoor, 0), "U");
        EXPECT_TRUE(newLog().empty());
        EXPECT_EQ(played("seUnlock"), 0);
    }
}

}  // namespace
}  // namespace wr
