// Broken scene files: each must be refused with a "FILE:LINE: message" that points at
// the line to fix, and never crash the loader.

#include <filesystem>

#include "loader_fixture.h"

namespace wr::testing {
namespace {

// Feeds the loader one small broken text after another and checks that no scene comes back and
// that some message names both the right line and the right fault. Each row of the table holds a
// text with its expected place and words, and a single loop parses them all, so a new kind of
// mistake needs only a new row. That loop is lenient about further messages; a separate test takes
// a file with several faults and fixes their exact number, order and path. The last test goes
// through load instead of parse, for names that never lead to a readable file.
struct Broken {
    // Shown by SCOPED_TRACE when a row fails, which is the only way to tell the rows apart in the
    // output, as they share one loop.
    const char* name;
    const char* text;   // the file scenes/Snippet.toml; line 1 is the first line
    const char* where;  // "Snippet.toml:LINE: "
    // Long enough to tell this fault from others on the same line. The rest of the message, such
    // as a list of known keys, is free to change without touching the row.
    const char* what;   // part of the message
};

const Broken kBroken[] = {
    // The file's shape and TOML itself.
    {"duplicate key", R"([[object]]
name = "A"
name = "B"
)", "Snippet.toml:3: ", "redefine"},
    {"syntax error", R"([[object]]
name = "A
)", "Snippet.toml:2: ", "Error while parsing"},
    {"object is a number", R"(object = 3
)", "Snippet.toml:1: ", "object must be a list of tables, each written [[object]]"},
    {"object is one table", R"([object]
name = "A"
)", "Snippet.toml:1: ", "object must be a list of tables"},
    {"unknown top-level key", R"(title = "x"
)", "Snippet.toml:1: ", "unknown top-level key \"title\""},
    {"scene name of another file", R"(scene = "Other"
)", "Snippet.toml:1: ", "this file says scene \"Other\" but is loaded as \"Snippet\""},
    {"object without a name", R"([[object]]
shown = true
)", "Snippet.toml:1: ", "an object needs a name"},
    {"name with a slash", R"([[object]]
name = "A/B"
)", "Snippet.toml:2: ", "must not hold \"/\""},

    // Unknown keys at every level.
    {"unknown key in an object", R"([[object]]
name = "A"
colour = 1
)", "Snippet.toml:3: ", "unknown key \"colour\" in an object"},
    {"tallRect without its height", R"([[object]]
name = "A"
tallRect = { size = [1, 2] }
)", "Snippet.toml:3: ", "tallRect needs minHeight"},
    {"tallRect height not a number", R"([[object]]
name = "A"
tallRect = { minHeight = "tall" }
)", "Snippet.toml:3: ", "tallRect.minHeight must be a number; got a string"},
    {"tallRect height zero", R"([[object]]
name = "A"
tallRect = { minHeight = 0 }
)", "Snippet.toml:3: ", "tallRect.minHeight must be above 0"},
    {"unknown key in tallRect", R"([[object]]
name = "A"
tallRect = { minHeight = 1400, width = 3 }
)", "Snippet.toml:3: ", "unknown key \"width\" in tallRect (known: minHeight, anchorMin"},
    {"tallRect as a word", R"([[object]]
name = "A"
tallRect = "stretch"
)", "Snippet.toml:3: ", "tallRect must be a table; got a string"},
    {"unknown key in rect", R"([[object]]
name = "A"
rect = { size = [1, 2], width = 3 }
)", "Snippet.toml:3: ", "unknown key \"width\" in rect"},
    {"unknown key in image", R"([[object]]
name = "A"
image = { sprite = "circle", color = [1, 1, 1, 1] }
)", "Snippet.toml:3: ", "unknown key \"color\" in image"},
    {"unknown key in text", R"([[object]]
name = "A"
text = { value = "x", font = "mono" }
)", "Snippet.toml:3: ", "unknown key \"font\" in text"},
    {"lines closer than the text's size", R"([[object]]
name = "A"
text = { value = "x", lineSpacing = 0.5 }
)", "Snippet.toml:3: ", "text.lineSpacing must be a number from 1 to 4 (times the text's size)"},
    {"unknown key in a binding", R"([[object]]
name = "A"
on_tap = [{ type = "Gadget", op = "Ring", when = "now" }]
[[object.component]]
type = "Gadget"
)", "Snippet.toml:3: ", "unknown key \"when\" in a binding"},
    {"unknown key in an animator state", R"([[object]]
name = "A"
image = {}
[object.animator]
default = "s"
[[object.animator.state]]
name = "s"
speed = 2
)", "Snippet.toml:8: ", "unknown key \"speed\" in an animator state"},
    {"unknown key in an include", R"([[object]]
include = "parts/lamps.toml"
name = "Lamps"
)", "Snippet.toml:3: ", "an include takes only include and parent"},

    // Values of the wrong kind.
    {"bool written as a string", R"([[object]]
name = "A"
shown = "no"
)", "Snippet.toml:3: ", "shown must be true or false; got a string"},
    {"colour in 0 to 255", R"([[object]]
name = "A"
image = { tint = [255, 255, 255] }
)", "Snippet.toml:3: ", "image.tint components run from 0 to 1"},
    {"on_tap not a list", R"([[object]]
name = "A"
on_tap = "Ring"
)", "Snippet.toml:3: ", "on_tap must be a list of bindings"},
    {"component as one table", R"([[object]]
name = "A"
[object.component]
type = "Gadget"
)", "Snippet.toml:3: ", "component must be a list of tables"},

    // Components and their fields.
    {"unknown component type", R"([[object]]
name = "A"
[[object.component]]
type = "Gizmo"
)", "Snippet.toml:4: ", "unknown component type \"Gizmo\""},
    {"unknown field", R"([[object]]
name = "A"
[[object.component]]
type = "Gadget"
colour = 3
)", "Snippet.toml:5: ", "Gadget has no field \"colour\""},
    {"string for an integer", R"([[object]]
name = "A"
[[object.component]]
type = "Gadget"
count = "three"
)", "Snippet.toml:5: ", "Gadget.count holds an integer; got a string"},
    {"float for an integer", R"([[object]]
name = "A"
[[object.component]]
type = "Gadget"
count = 3.5
)", "Snippet.toml:5: ", "Gadget.count holds an integer; got a float"},
    {"integer beyond 32 bits", R"([[object]]
name = "A"
[[object.component]]
type = "Gadget"
count = 3000000000
)", "Snippet.toml:5: ", "does not fit"},
    {"bool for a float", R"([[object]]
name = "A"
[[object.component]]
type = "Gadget"
speed = true
)", "Snippet.toml:5: ", "Gadget.speed holds a float; got a bool"},
    {"one number for a vector", R"([[object]]
name = "A"
[[object.component]]
type = "Gadget"
offset = [1]
)", "Snippet.toml:5: ", "Gadget.offset must be 2 numbers"},
    {"integer for an object", R"([[object]]
name = "A"
[[object.component]]
type = "Gadget"
objDoor = 3
)", "Snippet.toml:5: ", "Gadget.objDoor holds a scene object; got an integer"},
    {"number in a list of strings", R"([[object]]
name = "A"
[[object.component]]
type = "Gadget"
strLines = ["a",
  2]
)", "Snippet.toml:6: ", "Gadget.strLines holds a list of strings; got an integer"},
    {"working state set", R"([[object]]
name = "A"
[[object.component]]
type = "Gadget"
rings = 2
)", "Snippet.toml:5: ", "Gadget.rings is working state"},
    {"bind other than by-name", R"([[object]]
name = "A"
[[object.component]]
type = "Gadget"
bind = "by-type"
)", "Snippet.toml:5: ", "bind must be \"by-name\""},

    // Object names: fields, parents, by-name.
    {"missing object for a field", R"([[object]]
name = "A"
[[object.component]]
type = "Gadget"
objDoor = "Ghost"
)", "Snippet.toml:5: ", "Gadget.objDoor: no object \"Ghost\""},
    {"ambiguous object for a field", R"([[object]]
name = "Twin"
[[object]]
name = "Twin"
[[object]]
name = "A"
[[object.component]]
type = "Gadget"
objDoor = "Twin"
)", "Snippet.toml:9: ", "\"Twin\" names 2 objects (Twin, Twin)"},
    {"path that skips a parent", R"toml([[object]]
name = "Panel"
[[object]]
name = "Dials"
parent = "Panel"
[[object]]
name = "ButtonUB (0)"
parent = "Panel/Dials"
[[object]]
name = "A"
[[object.component]]
type = "Gadget"
objDoor = "Panel/ButtonUB (0)"
)toml", "Snippet.toml:13: ", "Gadget.objDoor: no object \"Panel/ButtonUB (0)\""},
    {"missing object in a list", R"([[object]]
name = "A"
[[object.component]]
type = "Gadget"
btnList = ["A", "Ghost"]
)", "Snippet.toml:5: ", "Gadget.btnList: no object \"Ghost\""},
    {"text field on an object without text", R"([[object]]
name = "A"
[[object.component]]
type = "Gadget"
txtLabel = "A"
)", "Snippet.toml:5: ", "Gadget.txtLabel needs an object with a text; \"A\" has none"},
    {"image field on an object without image", R"([[object]]
name = "A"
[[object.component]]
type = "Gadget"
imgPicture = "A"
)", "Snippet.toml:5: ", "Gadget.imgPicture needs an object with an image"},
    {"by-name finds nothing", R"([[object]]
name = "A"
[[object.component]]
type = "Gadget"
bind = "by-name"
txtLabel = "Label"
imgPicture = "Label"
[[object]]
name = "Label"
image = {}
text = {}
)", "Snippet.toml:5: ", "bind = \"by-name\": Gadget.objDoor finds no object named \"objDoor\""},
    {"by-name finds nothing for several", R"([[object]]
name = "A"
[[object.component]]
type = "Gadget"
bind = "by-name"
)", "Snippet.toml:5: ", "bind = \"by-name\": 3 fields of Gadget find no object of their name: objDoor, txtLabel, imgPicture"},
    {"by-name finds two", R"([[object]]
name = "objDoor"
[[object]]
name = "objDoor"
[[object]]
name = "A"
[[object.component]]
type = "Gadget"
bind = "by-name"
)", "Snippet.toml:9: ", "finds 2 objects named \"objDoor\""},
    {"parent defined further on", R"([[object]]
name = "Child"
parent = "Box"
[[object]]
name = "Box"
)", "Snippet.toml:3: ", "parent \"Box\" is defined further on, at "},
    {"missing parent", R"([[object]]
name = "Child"
parent = "Nowhere"
)", "Snippet.toml:3: ", "parent: no object \"Nowhere\""},
    {"parent whose name a later object takes too", R"([[object]]
name = "Box"
[[object]]
name = "Child"
parent = "Box"
[[object]]
name = "Box"
)", "Snippet.toml:5: ", "parent: \"Box\" names 2 objects"},

    // Button bindings.
    {"binding to an unknown type", R"([[object]]
name = "A"
on_tap = [{ type = "Gizmo", op = "Ring" }]
)", "Snippet.toml:3: ", "unknown component type \"Gizmo\""},
    {"binding to an unknown operation", R"([[object]]
name = "A"
on_tap = [{ type = "Gadget", op = "Fly" }]
[[object.component]]
type = "Gadget"
)", "Snippet.toml:3: ", "Gadget has no operation \"Fly\" (it has Ring, Jump, Say, Open)"},
    {"string for an integer argument", R"([[object]]
name = "A"
on_tap = [
  { type = "Gadget", op = "Ring" },
  { type = "Gadget", op = "Jump", arg = "high" },
]
[[object.component]]
type = "Gadget"
)", "Snippet.toml:5: ", "Gadget.Jump takes an integer; the binding's arg is a string"},
    {"integer for a string argument", R"([[object]]
name = "A"
on_tap = [{ type = "Gadget", op = "Say", arg = 3 }]
[[object.component]]
type = "Gadget"
)", "Snippet.toml:3: ", "Gadget.Say takes a string; the binding's arg is an integer"},
    {"argument for an operation that takes none", R"([[object]]
name = "A"
on_tap = [{ type = "Gadget", op = "Ring", arg = 1 }]
[[object.component]]
type = "Gadget"
)", "Snippet.toml:3: ", "Gadget.Ring takes no argument; the binding's arg is an integer"},
    {"no argument for an operation that takes one", R"([[object]]
name = "A"
on_tap = [{ type = "Gadget", op = "Say" }]
[[object.component]]
type = "Gadget"
)", "Snippet.toml:3: ", "Gadget.Say takes a string; the binding's arg is none"},
    {"object argument that names nobody", R"([[object]]
name = "A"
on_tap = [{ type = "UiActions", op = "Show", arg = "Ghost" }]
[[object.component]]
type = "UiActions"
)", "Snippet.toml:3: ", "UiActions.Show names object \"Ghost\", and no object has that name"},
    {"missing binding target", R"([[object]]
name = "A"
on_tap = [{ type = "Gadget", op = "Ring", target = "Nobody" }]
)", "Snippet.toml:3: ", "binding target: no object \"Nobody\""},
    {"ambiguous binding target", R"([[object]]
name = "Twin"
[[object]]
name = "Twin"
[[object]]
name = "A"
on_tap = [{ type = "Gadget", op = "Ring", target = "Twin" }]
)", "Snippet.toml:7: ", "binding target: \"Twin\" names 2 objects"},
    {"binding target without the component", R"([[object]]
name = "Plain"
[[object]]
name = "A"
on_tap = [{ type = "Gadget", op = "Ring", target = "Plain" }]
)", "Snippet.toml:5: ", "binding target \"Plain\" carries no Gadget component"},
    {"several components and no target", R"([[object]]
name = "G1"
[[object.component]]
type = "Gadget"
[[object]]
name = "G2"
[[object.component]]
type = "Gadget"
[[object]]
name = "A"
on_tap = [{ type = "Gadget", op = "Ring" }]
)", "Snippet.toml:11: ", "several Gadget components (on G1, G2)"},
    {"no component to bind to", R"([[object]]
name = "A"
on_tap = [{ type = "Gadget", op = "Ring" }]
)", "Snippet.toml:3: ", "no Gadget component in the scene to run Ring"},

    // Resources.
    {"missing sprite", R"([[object]]
name = "A"
image = { sprite = "nope" }
)", "Snippet.toml:3: ", "image.sprite: no sprite \"nope\""},
    {"sprite written as a path", R"([[object]]
name = "A"
image = { sprite = "../sprites/circle" }
)", "Snippet.toml:3: ", "is a path; name the resource"},
    {"missing sprite field", R"([[object]]
name = "A"
[[object.component]]
type = "Gadget"
sprIcon = "nope"
)", "Snippet.toml:5: ", "Gadget.sprIcon: no sprite \"nope\""},
    {"missing sound", R"([[object]]
name = "A"
[[object.component]]
type = "Gadget"
seChime = "nope"
)", "Snippet.toml:5: ", "Gadget.seChime: no sound \"nope\""},
    {"missing animator frame", R"([[object]]
name = "A"
image = {}
[object.animator]
default = "s"
[[object.animator.state]]
name = "s"
sprites = [[0.0, "star_small"], [0.5, "nope"]]
)", "Snippet.toml:8: ", "animator frame: no sprite \"nope\""},

    // Animators.
    {"default that is no state", R"([[object]]
name = "A"
[object.animator]
default = "nope"
[[object.animator.state]]
name = "s"
)", "Snippet.toml:4: ", "animator.default must name one of its states"},
    {"next that is no state", R"([[object]]
name = "A"
[object.animator]
default = "s"
[[object.animator.state]]
name = "s"
next = "nowhere"
)", "Snippet.toml:7: ", "state.next: no state \"nowhere\""},
    {"event no component has", R"([[object]]
name = "A"
[object.animator]
default = "s"
[[object.animator.state]]
name = "s"
events = [[1.0, "Vanish"]]
)", "Snippet.toml:7: ", "animation event \"Vanish\": no component on \"A\" has that operation"},
    {"event that needs an argument", R"([[object]]
name = "A"
[[object.component]]
type = "Gadget"
[object.animator]
default = "s"
[[object.animator.state]]
name = "s"
events = [[1.0, "Jump"]]
)", "Snippet.toml:9: ", "calls an operation that takes an integer"},
    {"transition on an undeclared parameter", R"([[object]]
name = "A"
[object.animator]
default = "s"
[[object.animator.state]]
name = "s"
[[object.animator.transition]]
from = "*"
to = "s"
when = "isReady"
)", "Snippet.toml:10: ", "transition.when: no parameter \"isReady\""},
    {"keys out of time order", R"([[object]]
name = "A"
[object.animator]
default = "s"
[[object.animator.state]]
name = "s"
scale = [[0.5, 1.0], [0.0, 2.0]]
)", "Snippet.toml:7: ", "state.scale keys must come in time order"},
    {"alpha animated on an object without image", R"([[object]]
name = "A"
[object.animator]
default = "s"
[[object.animator.state]]
name = "s"
alpha = [[0.0, 1.0]]
)", "Snippet.toml:3: ", "\"A\" needs an image"},

    // Numbers beyond the screen's reach, which the layout and the painter would overflow on.
    {"size beyond reach", R"([[object]]
name = "A"
rect = { size = [100, 1e20] }
)", "Snippet.toml:3: ", "rect.size: 1e+20 lies beyond the screen's reach (at most 100000 either way)"},
    {"position beyond reach", R"([[object]]
name = "A"
rect = { pos = [0, 0, -200000] }
)", "Snippet.toml:3: ", "rect.pos: -200000 lies beyond the screen's reach"},
    {"anchor beyond reach", R"([[object]]
name = "A"
rect = { anchorMin = [0, 0], anchorMax = [1e6, 1] }
)", "Snippet.toml:3: ", "rect.anchorMax: 1e+06 lies beyond"},
    {"text size beyond reach", R"([[object]]
name = "A"
text = { value = "x", size = 1e9 }
)", "Snippet.toml:3: ", "text.size: 1e+09 lies beyond"},
    {"float field beyond reach", R"([[object]]
name = "A"
[[object.component]]
type = "Gadget"
speed = -3.5e38
)", "Snippet.toml:5: ", "Gadget.speed: -3.5e+38 lies beyond"},
    {"vector field beyond reach", R"([[object]]
name = "A"
[[object.component]]
type = "Gadget"
offset = [0, 123456]
)", "Snippet.toml:5: ", "Gadget.offset: 123456 lies beyond"},
    {"animated offset beyond reach", R"([[object]]
name = "A"
[object.animator]
default = "s"
[[object.animator.state]]
name = "s"
offset = [[0.0, 0, 0], [1.0, 5e5, 0]]
)", "Snippet.toml:7: ", "state.offset: 500000 lies beyond"},
    {"animated scale beyond reach", R"([[object]]
name = "A"
[object.animator]
default = "s"
[[object.animator.state]]
name = "s"
scale = [[0.0, 1.0], [1.0, 1e12]]
)", "Snippet.toml:7: ", "state.scale: 1e+12 lies beyond"},

    // Includes that cannot be followed.
    {"include that leaves the asset folder", R"([[object]]
include = "../../outside.toml"
)", "Snippet.toml:2: ", "include \"../../outside.toml\" leaves the asset folder"},
    {"absolute include", R"([[object]]
include = "/etc/hostname"
)", "Snippet.toml:2: ", "include \"/etc/hostname\" must be a path relative to this file"},
    {"missing included file", R"([[object]]
include = "parts/nope.toml"
)", "Snippet.toml:2: ", "cannot read the included file"},
};

// A row passes when one message holds its place and, after it, its words. Other messages for the
// same text are allowed, since one mistake can lead to a second complaint; the exact count is left
// to the next test.
TEST_F(LoaderTest, BrokenFilesAreRefusedWithTheLineToFix) {
    for (const Broken& b : kBroken) {
        SCOPED_TRACE(b.name);
        // parse empties errors before it loads, so a message left by one row cannot satisfy the
        // next. The file name is parse's default, scenes/Snippet.toml, which is why the places all
        // say Snippet.
        auto scene = parse(b.text);
        // A message alone is not enough: a file with a fault must give no scene at all. EXPECT
        // rather than ASSERT lets the remaining rows run after a failure.
        EXPECT_EQ(scene, nullptr);
        // Only for the failure text below. The search takes the two parts one by one, because
        // other words may stand between them: for the name "A/B" the row gives just the end of the
        // complaint, "must not hold".
        const std::string expected = std::string(b.where) + b.what;
        bool found = false;
        for (const std::string& e : errors) {
            // Searched for anywhere in the message, not at its start, because the path to the file
            // comes first. Here at is a local position and hides the fixture's function of that
            // name.
            const size_t at = e.find(b.where);
            // The words are looked for from the place onward, so a match in the path before it
            // does not count. Both must be in the same message: the right line in one and the
            // right words in another leave found false. Once true it stays true through the later
            // messages.
            found = found || (at != std::string::npos && e.find(b.what, at) != std::string::npos);
        }
        EXPECT_TRUE(found) << "expected " << expected << "\ngot:" << joined(errors);
    }
}

// Holds what the table leaves open: one pass reports all the faults of a file instead of stopping
// at the first, sorts them by line, and writes the path relative to the current folder, so that it
// can be opened from where the program was started.
TEST_F(LoaderTest, EveryProblemOfAFileIsToldInLineOrderWithAPathFromHere) {
    // The current folder belongs to the whole process, so it is kept here and put back; a test run
    // later in the same process would otherwise start from WR_TEST_DIR.
    const auto before = std::filesystem::current_path();
    // The path in a message depends on the current folder, so it is set to the one holding
    // assets/, which makes the messages begin with "assets/scenes/". The fixture has scanned its
    // assets by now.
    std::filesystem::current_path(WR_TEST_DIR);
    auto scene = parse(R"([[object]]
name = "A"
colour = 1
[[object.component]]
type = "Gadget"
count = "three"
objDoor = "Ghost"

[[object]]
name = "B"
parent = "A"
image = { sprite = "nope" }
on_tap = [{ type = "Gadget", op = "Fly" }]
)");
    // Put back before the first check, because a failing ASSERT leaves the test at once and would
    // skip anything after it.
    std::filesystem::current_path(before);
    EXPECT_EQ(scene, nullptr);
    const std::vector<std::string> expected = {
        "assets/scenes/Snippet.toml:3: unknown key \"colour\" in an object",
        "assets/scenes/Snippet.toml:6: Gadget.count holds an integer; got a string",
        "assets/scenes/Snippet.toml:7: Gadget.objDoor: no object \"Ghost\"",
        "assets/scenes/Snippet.toml:12: image.sprite: no sprite \"nope\"",
        "assets/scenes/Snippet.toml:13: Gadget has no operation \"Fly\"",
    };
    // Exactly these, with no extra complaint. It must be an ASSERT, since the loop below reads
    // errors by the indices of expected and would run past the end of a shorter list.
    ASSERT_EQ(errors.size(), expected.size()) << joined(errors);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(errors[i].rfind(expected[i], 0), 0u) << errors[i];
}

// A scene is asked for by name, not by path. A name that climbs out of the folder, one that leads
// into a subfolder and an empty one must be turned down as names, with a message different from
// that for a file that is not there.
TEST_F(LoaderTest, SceneNamesThatAreNotPlainFileNamesAreRefused) {
    for (const char* name : {"../TestScene", "parts/lamps", ""}) {
        // load is called directly here, without the clearing that parse does, so each name needs
        // its own empty list for the count of 1 to mean anything.
        errors.clear();
        EXPECT_EQ(loader.load(name, errors), nullptr) << name;
        // Guards errors[0] on the next line, which must not be read from an empty list.
        ASSERT_EQ(errors.size(), 1u) << name;
        EXPECT_NE(errors[0].find("is not a scene name"), std::string::npos) << errors[0];
    }
    errors.clear();
    // A well-formed name passes the check of names and fails only when its file is read, which
    // gives the other message.
    EXPECT_EQ(loader.load("NoSuchScene", errors), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("NoSuchScene.toml:1: cannot read the scene file"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace wr::testing
