// The script commands that act: taps, holds, keys, time, the screen, scenes, the app's
// life, the network, operations, the store, screenshots and the dump.

#include <fstream>
#include <set>

#include "base/numbers.h"
#include "engine/engine.h"
#include "engine/screen_check.h"
#include "qa/dump.h"
#include "qa/script_commands.h"

namespace wr::script {

namespace {

// The centre of an object on screen, in pixels from the top-left, where a tap lands.
std::pair<float, float> centreOf(const Object& object) {
    const Vec2 at = object.scene()->screenCentre(object.layoutRect());
    return {at.x, at.y};
}

// The pointer down at X, Y, held still for SECONDS of clock time (at least a frame), up
// again, and the frame in which a short hold's tap acts.
void holdAt(ScriptHost& host, float x, float y, double seconds) {
    Engine& engine = host.engine();
    // The deadline is taken before the pointer goes down, so the first frame counts towards the
    // hold. With 0 seconds there is one frame down and one after the release. The 1e-9 in the loop
    // absorbs rounding in the summed frame times, which could otherwise cost an extra frame.
    const double until = engine.time() + seconds;
    host.tap(x, y);
    host.frame();
    while (engine.time() + 1e-9 < until) host.frame();
    engine.pointerUp(x, y);
    host.frame();
}

// Both ends are allowed. SECONDS may already be overwritten when this returns false, so callers
// use it only on success.
bool readSeconds(const std::string& text, double& seconds) {
    return readNumber(text, seconds) && seconds >= 0 && seconds <= 3600;
}

// The SDL key names a script may press; a typo is an error, not a key nobody handles.
bool knownKey(const std::string& name) {
    static const std::set<std::string> named = {"Escape", "AC Back", "Left",  "Right",     "Up",
                                                "Down",   "Return",  "Space", "Backspace", "Tab"};
    if (named.count(name)) return true;
    // Letters must be capitals: "A" and "7" pass, "a" does not.
    return name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'));
}

// `screen W H [X Y SW SH]`: the sides within the bounds a host has, the safe area (the
// whole screen unless given) within the screen. WHY says which number is wrong.
bool readScreen(const std::vector<std::string>& args, ScreenInfo& screen, std::string& why) {
    // In the order of the arguments, so names[i] describes args[i] in the messages below.
    static const char* const names[] = {"WIDTH", "HEIGHT", "the safe area's X", "the safe area's Y",
                                        "the safe area's WIDTH", "the safe area's HEIGHT"};
    // The runner lets 2 to 6 arguments through, so 3, 4 and 5 have to be refused here.
    if (args.size() != 2 && args.size() != 6) {
        why = "got " + std::to_string(args.size()) + " numbers";
        return false;
    }
    // 64 bits let a side such as 3000000000 be read and then refused by the range check, with the
    // allowed range in the message.
    int64_t number[6] = {};
    for (size_t i = 0; i < args.size(); ++i) {
        const auto n = parseInteger<int64_t>(args[i]);
        if (!n) {
            // Parsing also fails on overflow. Text of more than one character made only of digits
            // and minus signs is taken for that: 99999999999999999999 is "far past any screen",
            // while 12.5 and a single "-" are "not a whole number".
            const bool digits = args[i].find_first_not_of("-0123456789") == std::string::npos && args[i].size() > 1;
            why = std::string(names[i]) + " " + args[i] + (digits ? " is far past any screen" : " is not a whole number");
            return false;
        }
        number[i] = *n;
    }
    // The sides are checked while still 64 bits wide, before they are narrowed to int below.
    for (size_t i = 0; i < 2; ++i) {
        if (number[i] < kSmallestScreenSide || number[i] > kLargestScreenSide) {
            why = std::string(names[i]) + " " + args[i] + " is not from " + std::to_string(kSmallestScreenSide) +
                  " to " + std::to_string(kLargestScreenSide);
            return false;
        }
    }
    screen.width = static_cast<int>(number[0]);
    screen.height = static_cast<int>(number[1]);
    screen.safeArea = Rect{0, 0, float(screen.width), float(screen.height)};
    if (args.size() == 2) return true;
    // On a misfit SCREEN already holds the new sides, so a caller must not use it after false.
    if (auto misfit = safeAreaMisfit(number[2], number[3], number[4], number[5], screen.width, screen.height)) {
        why = "the safe area's " + *misfit;
        return false;
    }
    screen.safeArea = Rect{float(number[2]), float(number[3]), float(number[4]), float(number[5])};
    return true;
}

}  // namespace

// The engine is asked of the host each time a command needs it, so no command holds on to one from
// before a `restart`. The input commands, from tap to tapat, send their input and then run a
// frame, so the next script line sees what it did. A bad argument or a missing object is an Error,
// which ends a script with 2; Failed is left to the expectations.
void addActions(ScriptRunner& runner, ScriptHost& host) {
    auto engine = [&host]() -> Engine& { return host.engine(); };
    const auto notShown = [](const std::string& path) { return error(quoted(path) + " is not shown"); };

    runner.addCommand("tap", 1, 1, [&host, engine, notShown](const std::vector<std::string>& args) {
        Object* object = engine().findShown(args[0]);
        if (!object) return notShown(args[0]);
        auto [x, y] = centreOf(*object);
        host.tap(x, y);  // down and up before the frame: the tap acts in it
        engine().pointerUp(x, y);
        host.frame();
        return ok();
    });
    runner.addCommand("hold", 2, 2, [&host, engine, notShown](const std::vector<std::string>& args) {
        Object* object = engine().findShown(args[0]);
        if (!object) return notShown(args[0]);
        double seconds;
        if (!readSeconds(args[1], seconds)) return error("hold takes seconds from 0 to 3600");
        // The centre is read once, before the hold. If the object moves meanwhile, the pointer
        // stays where it went down and is lifted there.
        auto [x, y] = centreOf(*object);
        holdAt(host, x, y, seconds);
        return ok();
    });
    // The same hold at a bare pixel position: no object is looked up, and X and Y only have to be
    // finite numbers.
    runner.addCommand("holdat", 3, 3, [&host](const std::vector<std::string>& args) {
        double x, y, seconds;
        if (!readNumber(args[0], x) || !readNumber(args[1], y) || !readSeconds(args[2], seconds))
            return error("holdat takes X Y and seconds from 0 to 3600");
        holdAt(host, static_cast<float>(x), static_cast<float>(y), seconds);
        return ok();
    });
    runner.addCommand("hover", 1, 1, [&host, engine, notShown](const std::vector<std::string>& args) {
        Object* object = engine().findShown(args[0]);
        if (!object) return notShown(args[0]);
        auto [x, y] = centreOf(*object);
        // Moves the pointer without pressing, straight to the engine and not through host.tap(),
        // so `expect cursor` can follow.
        engine().pointerMoved(x, y);
        host.frame();
        return ok();
    });
    runner.addCommand("key", 1, 1, [&host, engine](const std::vector<std::string>& args) {
        if (!knownKey(args[0]))
            return error("key takes an SDL key name (Escape, \"AC Back\", Left, Right, Up, Down, Return, Space, "
                         "Backspace, Tab, a letter or a digit), got " + quoted(args[0]));
        // The name is checked first, so an unknown key is neither queued nor given a frame.
        engine().queueKey(args[0]);
        host.frame();
        return ok();
    });
    runner.addCommand("press", 1, 1, [&host, engine, notShown](const std::vector<std::string>& args) {
        Object* object = engine().findShown(args[0]);
        if (!object) return notShown(args[0]);
        // The engine is handed the object itself, where `tap` sends only the point at its centre.
        engine().press(*object);
        host.frame();
        return ok();
    });
    runner.addCommand("tapat", 2, 2, [&host, engine](const std::vector<std::string>& args) {
        double x, y;
        if (!readNumber(args[0], x) || !readNumber(args[1], y)) return error("tapat takes two numbers");
        // Down and up both come before the frame, as in `tap`. The down goes through the host, the
        // up straight to the engine.
        host.tap(static_cast<float>(x), static_cast<float>(y));
        engine().pointerUp(static_cast<float>(x), static_cast<float>(y));
        host.frame();
        return ok();
    });
    runner.addCommand("wait", 1, 1, [&host](const std::vector<std::string>& args) {
        double seconds;
        if (!readSeconds(args[0], seconds)) return error("wait takes seconds from 0 to 3600");
        // The host's clock: in the background the game sleeps, and only the ad network's time passes.
        const double until = host.clock() + seconds;
        // `wait 0` runs no frame at all, unlike a hold of 0 seconds. The 1e-9 keeps a rounding
        // shortfall from adding a frame.
        while (host.clock() + 1e-9 < until) {
            const double before = host.clock();
            host.frame();
            // A frame that does not move the clock would leave this loop running for ever, so a
            // clock that stands still ends the wait with an error.
            if (host.clock() <= before) return error("wait: no clock runs while the game sleeps in the background");
        }
        return ok();
    });
    runner.addCommand("frames", 1, 1, [&host](const std::vector<std::string>& args) {
        const auto count = parseInteger<long>(args[0]);
        // 0 is allowed and runs nothing.
        if (!count || *count < 0 || *count > 1000000) return error("frames takes a count from 0 to 1000000");
        for (long i = 0; i < *count; ++i) host.frame();
        return ok();
    });
    // A rotation or a resized window: the screen the host reports changes, and one frame runs.
    runner.addCommand("screen", 2, 6, [&host, engine](const std::vector<std::string>& args) {
        ScreenInfo screen;
        std::string why;
        if (!readScreen(args, screen, why))
            return error("screen takes WIDTH HEIGHT (16 to 8192 pixels), then optionally a safe area X Y WIDTH HEIGHT "
                         "that fits the screen; " + why);
        // Reached only when all the numbers were accepted, so a refused line leaves the screen as
        // it was.
        engine().setScreen(screen);
        host.frame();
        return ok();
    });
    runner.addCommand("load", 1, 1, [&host, engine](const std::vector<std::string>& args) {
        std::vector<std::string> errors;
        if (!engine().loadSceneNow(args[0], errors)) {
            std::string all;
            // The loader's errors are joined one to a line under the "cannot load" heading. With
            // none reported, the heading stands alone, without its colon.
            for (auto& e : errors) all += (all.empty() ? "" : "\n") + e;
            return error("cannot load " + quoted(args[0]) + (all.empty() ? "" : ":\n" + all));
        }
        host.frame();
        return ok();
    });
    runner.addCommand("restart", 0, 0, [&host](const std::vector<std::string>&) {
        host.restart();
        // The frame after the restart belongs to the newly started app, so the next script line
        // does not meet it before it has run one.
        host.frame();
        return ok();
    });
    runner.addCommand("background", 0, 0, [&host, engine](const std::vector<std::string>&) {
        // Once the game is in the background, `wait` gets on only if the host's own clock still
        // advances.
        engine().goToBackground();
        host.frame();
        return ok();
    });
    runner.addCommand("foreground", 0, 0, [&host, engine](const std::vector<std::string>&) {
        engine().returnFromBackground();
        host.frame();
        return ok();
    });
    runner.addCommand("offline", 0, 0, [engine](const std::vector<std::string>&) {
        // No frame runs here or in `online`, so the game meets the change in a frame that a later
        // command runs. `online` sets the override to 1 and does not remove it.
        engine().services().system->setNetworkOverride(0);
        return ok();
    });
    runner.addCommand("online", 0, 0, [engine](const std::vector<std::string>&) {
        engine().services().system->setNetworkOverride(1);
        return ok();
    });
    // Works on the single live component of TYPE. The checks come in order (the name's form, the
    // component, an object argument), and the frame runs only after the engine has accepted the
    // call.
    runner.addCommand("call", 1, 2, [&host, engine](const std::vector<std::string>& args) {
        std::string type, op, why;
        if (!splitDotted(args[0], type, op)) return error("call takes TYPE.OPERATION");
        Component* component = theComponent(engine(), type, why);
        if (!component) return error(why);
        // A missing argument is passed on as an empty string.
        const std::string argument = args.size() > 1 ? args[1] : "";
        // An operation on an object names it as every other command does: exactly one.
        const ComponentType* info = engine().registry().find(type);
        const OperationInfo* operation = info ? info->operation(op) : nullptr;
        // theOne() is called only for its refusal; the engine still receives the argument as text.
        // An operation not found in the registry skips this check and goes on to engine().call(),
        // whose refusal is reported through WHY.
        if (operation && operation->arg == ArgKind::Object && !theOne(engine(), argument, why))
            return error("call " + args[0] + ": " + why);
        if (!engine().call(*component, op, argument, &why)) return error(why);
        host.frame();
        return ok();
    });
    runner.addCommand("store", 2, 2, [engine](const std::vector<std::string>& args) {
        // Parsed as 32 bits, so 2147483648 is refused and not wrapped to a negative number.
        const auto value = parseInteger<int32_t>(args[1]);
        if (!value) return error("store takes a 32-bit integer value");
        engine().services().store->writeInt(args[0], *value);
        engine().services().store->save();
        return ok();
    });
    runner.addCommand("store-clear", 0, 0, [engine](const std::vector<std::string>&) {
        // Cleared and saved in the same command, as `store` does with its value; neither runs a
        // frame.
        engine().services().store->clearAll();
        engine().services().store->save();
        return ok();
    });
    runner.addCommand("screenshot", 1, 1, [&host](const std::vector<std::string>& args) {
        std::string why;
        if (!host.screenshot(args[0], why)) return error("screenshot " + args[0] + ": " + why);
        return ok();
    });
    runner.addCommand("dump", 1, 1, [engine](const std::vector<std::string>& args) {
        const std::string state = dumpState(engine());
        // With "-" the state goes back as the command's output, which the runner prints in place
        // of a file being written.
        if (args[0] == "-") {
            Result shown;
            shown.output = state;
            return shown;
        }
        std::ofstream out(args[0], std::ios::binary);
        // A file that could not be opened leaves the stream failed, so this one test after the
        // write covers the opening too.
        if (!(out << state << "\n")) return error("cannot write " + args[0]);
        return ok();
    });
}

}  // namespace wr::script
