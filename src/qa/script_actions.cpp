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
std::pair<float, float> centreOf(const Object& o) {
    const Vec2 at = o.scene()->screenCentre(o.layoutRect());
    return {at.x, at.y};
}

// The pointer down at X, Y, held for SECONDS of clock time (at least the frame of the
// tap), and up again.
void holdAt(ScriptHost& host, float x, float y, double seconds) {
    Engine& engine = host.engine();
    const double until = engine.time() + seconds;
    host.tap(x, y);
    host.frame();
    while (engine.time() + 1e-9 < until) host.frame();
    engine.pointerUp();
}

bool readSeconds(const std::string& text, double& seconds) {
    return readNumber(text, seconds) && seconds >= 0 && seconds <= 3600;
}

// The SDL key names a script may press; a typo is an error, not a key nobody handles.
bool knownKey(const std::string& name) {
    static const std::set<std::string> named = {"Escape", "AC Back", "Left",  "Right",     "Up",
                                                "Down",   "Return",  "Space", "Backspace", "Tab"};
    if (named.count(name)) return true;
    return name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'));
}

// `screen W H [X Y SW SH]`: the sides within the bounds a host has, the safe area (the
// whole screen unless given) within the screen. WHY says which number is wrong.
bool readScreen(const std::vector<std::string>& args, ScreenInfo& screen, std::string& why) {
    static const char* const names[] = {"WIDTH", "HEIGHT", "the safe area's X", "the safe area's Y",
                                        "the safe area's WIDTH", "the safe area's HEIGHT"};
    if (args.size() != 2 && args.size() != 6) {
        why = "got " + std::to_string(args.size()) + " numbers";
        return false;
    }
    int64_t number[6] = {};
    for (size_t i = 0; i < args.size(); ++i) {
        const auto n = parseInteger<int64_t>(args[i]);
        if (!n) {
            const bool digits = args[i].find_first_not_of("-0123456789") == std::string::npos && args[i].size() > 1;
            why = std::string(names[i]) + " " + args[i] + (digits ? " is far past any screen" : " is not a whole number");
            return false;
        }
        number[i] = *n;
    }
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
    if (auto misfit = safeAreaMisfit(number[2], number[3], number[4], number[5], screen.width, screen.height)) {
        why = "the safe area's " + *misfit;
        return false;
    }
    screen.safeArea = Rect{float(number[2]), float(number[3]), float(number[4]), float(number[5])};
    return true;
}

}  // namespace

void addActions(ScriptRunner& runner, ScriptHost& h) {
    auto engine = [&h]() -> Engine& { return h.engine(); };
    const auto notShown = [](const std::string& path) { return error(quoted(path) + " is not shown"); };

    runner.addCommand("tap", 1, 1, [&h, engine, notShown](const std::vector<std::string>& a) {
        Object* o = engine().findShown(a[0]);
        if (!o) return notShown(a[0]);
        auto [x, y] = centreOf(*o);
        h.tap(x, y);
        h.frame();
        engine().pointerUp();
        return ok();
    });
    runner.addCommand("hold", 2, 2, [&h, engine, notShown](const std::vector<std::string>& a) {
        Object* o = engine().findShown(a[0]);
        if (!o) return notShown(a[0]);
        double s;
        if (!readSeconds(a[1], s)) return error("hold takes seconds from 0 to 3600");
        auto [x, y] = centreOf(*o);
        holdAt(h, x, y, s);
        return ok();
    });
    runner.addCommand("holdat", 3, 3, [&h](const std::vector<std::string>& a) {
        double x, y, s;
        if (!readNumber(a[0], x) || !readNumber(a[1], y) || !readSeconds(a[2], s))
            return error("holdat takes X Y and seconds from 0 to 3600");
        holdAt(h, static_cast<float>(x), static_cast<float>(y), s);
        return ok();
    });
    runner.addCommand("hover", 1, 1, [&h, engine, notShown](const std::vector<std::string>& a) {
        Object* o = engine().findShown(a[0]);
        if (!o) return notShown(a[0]);
        auto [x, y] = centreOf(*o);
        engine().pointerMoved(x, y);
        h.frame();
        return ok();
    });
    runner.addCommand("key", 1, 1, [&h, engine](const std::vector<std::string>& a) {
        if (!knownKey(a[0]))
            return error("key takes an SDL key name (Escape, \"AC Back\", Left, Right, Up, Down, Return, Space, "
                         "Backspace, Tab, a letter or a digit), got " + quoted(a[0]));
        engine().queueKey(a[0]);
        h.frame();
        return ok();
    });
    runner.addCommand("press", 1, 1, [&h, engine, notShown](const std::vector<std::string>& a) {
        Object* o = engine().findShown(a[0]);
        if (!o) return notShown(a[0]);
        engine().press(*o);
        h.frame();
        return ok();
    });
    runner.addCommand("tapat", 2, 2, [&h, engine](const std::vector<std::string>& a) {
        double x, y;
        if (!readNumber(a[0], x) || !readNumber(a[1], y)) return error("tapat takes two numbers");
        h.tap(static_cast<float>(x), static_cast<float>(y));
        h.frame();
        engine().pointerUp();
        return ok();
    });
    runner.addCommand("wait", 1, 1, [&h](const std::vector<std::string>& a) {
        double s;
        if (!readSeconds(a[0], s)) return error("wait takes seconds from 0 to 3600");
        // The host's clock: in the background the game sleeps, and only the ad network's time passes.
        const double until = h.clock() + s;
        while (h.clock() + 1e-9 < until) {
            const double before = h.clock();
            h.frame();
            if (h.clock() <= before) return error("wait: no clock runs while the game sleeps in the background");
        }
        return ok();
    });
    runner.addCommand("frames", 1, 1, [&h](const std::vector<std::string>& a) {
        const auto n = parseInteger<long>(a[0]);
        if (!n || *n < 0 || *n > 1000000) return error("frames takes a count from 0 to 1000000");
        for (long i = 0; i < *n; ++i) h.frame();
        return ok();
    });
    // A rotation or a resized window: the screen the host reports changes, and one frame runs.
    runner.addCommand("screen", 2, 6, [&h, engine](const std::vector<std::string>& a) {
        ScreenInfo screen;
        std::string why;
        if (!readScreen(a, screen, why))
            return error("screen takes WIDTH HEIGHT (16 to 8192 pixels), then optionally a safe area X Y WIDTH HEIGHT "
                         "that fits the screen; " + why);
        engine().setScreen(screen);
        h.frame();
        return ok();
    });
    runner.addCommand("load", 1, 1, [&h, engine](const std::vector<std::string>& a) {
        std::vector<std::string> errors;
        if (!engine().loadSceneNow(a[0], errors)) {
            std::string all;
            for (auto& e : errors) all += (all.empty() ? "" : "\n") + e;
            return error("cannot load " + quoted(a[0]) + (all.empty() ? "" : ":\n" + all));
        }
        h.frame();
        return ok();
    });
    runner.addCommand("restart", 0, 0, [&h](const std::vector<std::string>&) {
        h.restart();
        h.frame();
        return ok();
    });
    runner.addCommand("background", 0, 0, [&h, engine](const std::vector<std::string>&) {
        engine().goToBackground();
        h.frame();
        return ok();
    });
    runner.addCommand("foreground", 0, 0, [&h, engine](const std::vector<std::string>&) {
        engine().returnFromBackground();
        h.frame();
        return ok();
    });
    runner.addCommand("offline", 0, 0, [engine](const std::vector<std::string>&) {
        engine().services().system->setNetworkOverride(0);
        return ok();
    });
    runner.addCommand("online", 0, 0, [engine](const std::vector<std::string>&) {
        engine().services().system->setNetworkOverride(1);
        return ok();
    });
    runner.addCommand("call", 1, 2, [&h, engine](const std::vector<std::string>& a) {
        std::string type, op, why;
        if (!splitDotted(a[0], type, op)) return error("call takes TYPE.OPERATION");
        Component* c = theComponent(engine(), type, why);
        if (!c) return error(why);
        const std::string argument = a.size() > 1 ? a[1] : "";
        // An operation on an object names it as every other command does: exactly one.
        const ComponentType* info = engine().registry().find(type);
        const OperationInfo* operation = info ? info->operation(op) : nullptr;
        if (operation && operation->arg == ArgKind::Object && !theOne(engine(), argument, why))
            return error("call " + a[0] + ": " + why);
        if (!engine().call(*c, op, argument, &why)) return error(why);
        h.frame();
        return ok();
    });
    runner.addCommand("store", 2, 2, [engine](const std::vector<std::string>& a) {
        const auto v = parseInteger<int32_t>(a[1]);
        if (!v) return error("store takes a 32-bit integer value");
        engine().services().store->writeInt(a[0], *v);
        engine().services().store->save();
        return ok();
    });
    runner.addCommand("store-clear", 0, 0, [engine](const std::vector<std::string>&) {
        engine().services().store->clearAll();
        engine().services().store->save();
        return ok();
    });
    runner.addCommand("screenshot", 1, 1, [&h](const std::vector<std::string>& a) {
        std::string why;
        if (!h.screenshot(a[0], why)) return error("screenshot " + a[0] + ": " + why);
        return ok();
    });
    runner.addCommand("dump", 1, 1, [engine](const std::vector<std::string>& a) {
        Result r;
        const std::string state = dumpState(engine());
        if (a[0] == "-") {
            r.output = state;
            return r;
        }
        std::ofstream out(a[0], std::ios::binary);
        if (!(out << state << "\n")) return error("cannot write " + a[0]);
        return r;
    });
}

}  // namespace wr::script
