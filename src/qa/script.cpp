#include "qa/script.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "base/json.h"
#include "base/numbers.h"
#include "engine/engine.h"
#include "qa/dump.h"

namespace wr {

namespace {

using Result = ScriptRunner::Result;
using Status = ScriptRunner::Status;

Result ok() { return {}; }
Result failed(std::string message) { return {Status::Failed, std::move(message), {}}; }
Result error(std::string message) { return {Status::Error, std::move(message), {}}; }

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

bool toDouble(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(value);
}

bool toInt(const std::string& text, long& value) {
    auto n = parseInteger<long>(text);
    if (n) value = *n;
    return n.has_value();
}

std::string unescapeLineBreaks(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string escapeLineBreaks(const std::string& s) {
    std::string out;
    for (char c : s) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

// Whether OBJECT's nearest parents carry the names PATH gives before its last part:
// "objGK_door/ButtonUB (0)" is the "ButtonUB (0)" whose parent is "objGK_door".
bool endsPath(const Object& object, const std::vector<std::string_view>& path) {
    const Object* at = object.parent();
    for (size_t i = path.size() - 1; i-- > 0; at = at->parent())
        if (!at || !at->parent() || at->name() != path[i]) return false;  // the root has no name to match
    return true;
}

// Every object that NAME names, in tree order: a plain name, or a path ending such as
// "objGK_door/ButtonUB (0)" where several objects share the name (object names hold no "/").
std::vector<Object*> named(Engine& engine, const std::string& name) {
    std::vector<std::string_view> path;
    for (size_t start = 0;;) {
        const size_t slash = name.find('/', start);
        path.emplace_back(std::string_view(name).substr(start, slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    auto all = engine.findAll(path.back());
    if (path.size() > 1) std::erase_if(all, [&](Object* o) { return !endsPath(*o, path); });
    return all;
}

// The first object NAME names that is shown with all its parents.
Object* firstShown(Engine& engine, const std::string& name) {
    for (Object* o : named(engine, name))
        if (o->shownInScene()) return o;
    return nullptr;
}

// The one object NAME names, shown or not.
Object* theOne(Engine& engine, const std::string& name, std::string& why) {
    auto all = named(engine, name);
    if (all.size() == 1) return all.front();
    if (all.empty()) {
        why = "no object named " + quoted(name);
    } else {
        why = std::to_string(all.size()) + " objects named " + quoted(name);
        const Object* parent = all.front()->parent();
        if (name.find('/') == std::string::npos && parent && parent->parent())
            why += "; name one with its parent, as in " + quoted(parent->name() + "/" + name);
    }
    return nullptr;
}

// The one live component of type TYPE.
Component* theComponent(Engine& engine, const std::string& type, std::string& why) {
    std::vector<Component*> found;
    for (Component* c : engine.components())
        if (c->typeName() == type) found.push_back(c);
    if (found.size() == 1) return found.front();
    why = found.empty() ? "no live " + type + " component" : std::to_string(found.size()) + " live " + type + " components";
    return nullptr;
}

// The centre of an object on screen, in pixels from the top-left, where a tap lands.
std::pair<float, float> centreOf(const Object& o) {
    const Vec2 at = o.scene()->screenCentre(o.layoutRect());
    return {at.x, at.y};
}

// The pointer down at X, Y, held still for SECONDS of clock time (at least a frame), up
// again, and the frame in which a short hold's tap acts.
void holdAt(ScriptHost& host, float x, float y, double seconds) {
    Engine& engine = host.engine();
    const double until = engine.time() + seconds;
    host.tap(x, y);
    host.frame();
    while (engine.time() + 1e-9 < until) host.frame();
    engine.pointerUp(x, y);
    host.frame();
}

// The SDL key names a script may press; a typo is an error, not a key nobody handles.
bool knownKey(const std::string& name) {
    static const std::set<std::string> named = {"Escape", "AC Back", "Left",  "Right",     "Up",
                                                "Down",   "Return",  "Space", "Backspace", "Tab"};
    if (named.count(name)) return true;
    return name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'));
}

bool splitDotted(const std::string& s, std::string& left, std::string& right) {
    auto dot = s.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == s.size()) return false;
    left = s.substr(0, dot);
    right = s.substr(dot + 1);
    return true;
}

}  // namespace

double ScriptHost::clock() { return engine().time(); }

void ScriptHost::tap(float x, float y) { engine().pointerDown(x, y); }

bool splitScriptLine(std::string_view line, std::vector<std::string>& words, std::string& err) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string word;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    word += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                } else {
                    word += line[i++];
                }
            }
            if (!closed) {
                err = "unterminated quote";
                return false;
            }
            words.push_back(std::move(word));
        } else {
            size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            words.emplace_back(line.substr(start, i - start));
        }
    }
    return true;
}

ScriptRunner::ScriptRunner(ScriptHost& host) : host_(host) { addBuiltins(); }

void ScriptRunner::addCommand(const std::string& name, int minArgs, int maxArgs, Command command) {
    commands_[name] = Spec{minArgs, maxArgs, std::move(command)};
}

const ScriptRunner::Spec* ScriptRunner::find(const std::vector<std::string>& words, size_t& argStart) const {
    if (words.empty()) return nullptr;
    if (words.size() >= 2) {
        auto two = commands_.find(words[0] + " " + words[1]);
        if (two != commands_.end()) {
            argStart = 2;
            return &two->second;
        }
    }
    auto one = commands_.find(words[0]);
    if (one == commands_.end()) return nullptr;
    argStart = 1;
    return &one->second;
}

bool ScriptRunner::check(const std::vector<std::string>& words, std::string& err) const {
    size_t start = 0;
    const Spec* spec = find(words, start);
    if (!spec) {
        err = words.size() >= 2 && words[0] == "expect" ? "unknown expectation " + quoted(words[1])
                                                        : "unknown command " + quoted(words[0]);
        return false;
    }
    const int args = static_cast<int>(words.size() - start);
    if (args < spec->minArgs || args > spec->maxArgs) {
        const std::string name = start == 2 ? words[0] + " " + words[1] : words[0];
        err = name + " takes " +
              (spec->minArgs == spec->maxArgs ? std::to_string(spec->minArgs)
                                              : std::to_string(spec->minArgs) + " to " + std::to_string(spec->maxArgs)) +
              " argument" + (spec->maxArgs == 1 ? "" : "s") + ", got " + std::to_string(args);
        return false;
    }
    return true;
}

ScriptRunner::Result ScriptRunner::execute(const std::vector<std::string>& words) {
    std::string err;
    if (!check(words, err)) return error(err);
    size_t start = 0;
    const Spec* spec = find(words, start);
    return spec->run(std::vector<std::string>(words.begin() + static_cast<long>(start), words.end()));
}

int ScriptRunner::runFile(const std::string& path, std::ostream& err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << path << ": cannot read the script\n";
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    return runText(text.str(), path, err);
}

int ScriptRunner::runText(const std::string& text, const std::string& fileName, std::ostream& err) {
    // Every line is checked before anything runs, so a typo at the end costs no play.
    std::vector<std::pair<int, std::vector<std::string>>> lines;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool bad = false;
    while (std::getline(in, line)) {
        ++number;
        std::vector<std::string> words;
        std::string why;
        if (!splitScriptLine(line, words, why) || (!words.empty() && !check(words, why))) {
            err << fileName << ":" << number << ": " << why << "\n";
            bad = true;
            continue;
        }
        if (!words.empty()) lines.emplace_back(number, std::move(words));
    }
    if (bad) return 2;
    for (auto& [at, words] : lines) {
        Result r = execute(words);
        if (!r.output.empty()) std::cout << r.output << "\n";
        if (r.status == Status::Failed) {
            err << fileName << ":" << at << ": " << r.message << "\n";
            return 1;
        }
        if (r.status == Status::Error) {
            err << fileName << ":" << at << ": " << r.message << "\n";
            return 2;
        }
    }
    return 0;
}

int ScriptRunner::runInteractive(std::istream& in, std::ostream& out) {
    std::string line;
    bool allHeld = true;
    while (std::getline(in, line)) {
        std::vector<std::string> words;
        std::string why;
        if (!splitScriptLine(line, words, why)) {
            out << "error: " << why << std::endl;
            allHeld = false;
            continue;
        }
        if (words.empty()) continue;
        Result r = execute(words);
        if (r.status == Status::Ok) {
            out << (r.output.empty() ? "ok" : r.output) << std::endl;
        } else {
            out << (r.status == Status::Failed ? "failed: " : "error: ") << r.message << std::endl;
            allHeld = false;
        }
    }
    return allHeld ? 0 : 1;
}

void ScriptRunner::addBuiltins() {
    auto& h = host_;
    auto engine = [&h]() -> Engine& { return h.engine(); };

    addCommand("tap", 1, 1, [&h, engine](const std::vector<std::string>& a) {
        Object* o = firstShown(engine(), a[0]);
        if (!o) return error(quoted(a[0]) + " is not shown");
        auto [x, y] = centreOf(*o);
        h.tap(x, y);  // down and up before the frame: the tap acts in it
        engine().pointerUp(x, y);
        h.frame();
        return ok();
    });
    addCommand("hold", 2, 2, [&h, engine](const std::vector<std::string>& a) {
        Object* o = engine().findShown(a[0]);
        if (!o) return error(quoted(a[0]) + " is not shown");
        double s;
        if (!toDouble(a[1], s) || s < 0 || s > 3600) return error("hold takes seconds from 0 to 3600");
        auto [x, y] = centreOf(*o);
        holdAt(h, x, y, s);
        return ok();
    });
    addCommand("holdat", 3, 3, [&h](const std::vector<std::string>& a) {
        double x, y, s;
        if (!toDouble(a[0], x) || !toDouble(a[1], y) || !toDouble(a[2], s) || s < 0 || s > 3600)
            return error("holdat takes X Y and seconds from 0 to 3600");
        holdAt(h, static_cast<float>(x), static_cast<float>(y), s);
        return ok();
    });
    addCommand("hover", 1, 1, [&h, engine](const std::vector<std::string>& a) {
        Object* o = engine().findShown(a[0]);
        if (!o) return error(quoted(a[0]) + " is not shown");
        auto [x, y] = centreOf(*o);
        engine().pointerMoved(x, y);
        h.frame();
        return ok();
    });
    addCommand("key", 1, 1, [&h, engine](const std::vector<std::string>& a) {
        if (!knownKey(a[0]))
            return error("key takes an SDL key name (Escape, \"AC Back\", Left, Right, Up, Down, Return, Space, "
                         "Backspace, Tab, a letter or a digit), got " + quoted(a[0]));
        engine().queueKey(a[0]);
        h.frame();
        return ok();
    });
    addCommand("press", 1, 1, [&h, engine](const std::vector<std::string>& a) {
        Object* o = firstShown(engine(), a[0]);
        if (!o) return error(quoted(a[0]) + " is not shown");
        engine().press(*o);
        h.frame();
        return ok();
    });
    addCommand("tapat", 2, 2, [&h, engine](const std::vector<std::string>& a) {
        double x, y;
        if (!toDouble(a[0], x) || !toDouble(a[1], y)) return error("tapat takes two numbers");
        h.tap(static_cast<float>(x), static_cast<float>(y));
        engine().pointerUp(static_cast<float>(x), static_cast<float>(y));
        h.frame();
        return ok();
    });
    addCommand("wait", 1, 1, [&h](const std::vector<std::string>& a) {
        double s;
        if (!toDouble(a[0], s) || s < 0 || s > 3600) return error("wait takes seconds from 0 to 3600");
        // The host's clock: in the background the game sleeps, and only the ad network's time passes.
        const double until = h.clock() + s;
        while (h.clock() + 1e-9 < until) {
            const double before = h.clock();
            h.frame();
            if (h.clock() <= before) return error("wait: no clock runs while the game sleeps in the background");
        }
        return ok();
    });
    addCommand("frames", 1, 1, [&h](const std::vector<std::string>& a) {
        long n;
        if (!toInt(a[0], n) || n < 0 || n > 1000000) return error("frames takes a count from 0 to 1000000");
        for (long i = 0; i < n; ++i) h.frame();
        return ok();
    });
    // A rotation or a resized window: the screen the host reports changes (the safe area
    // with it: the whole screen unless given), and one frame runs.
    // The same bounds as the --screen and --safe-area options.
    addCommand("screen", 2, 6, [&h, engine](const std::vector<std::string>& a) {
        long number[6] = {};
        bool good = a.size() == 2 || a.size() == 6;
        for (size_t i = 0; good && i < a.size(); ++i)
            good = toInt(a[i], number[i]) && (i < 2 ? number[i] >= 16 && number[i] <= 8192 : number[i] >= 0);
        if (good && a.size() == 6) good = number[2] + number[4] <= number[0] && number[3] + number[5] <= number[1];
        if (!good)
            return error("screen takes WIDTH HEIGHT (16 to 8192 pixels), then optionally a safe area X Y WIDTH HEIGHT "
                         "that fits the screen");
        ScreenInfo screen;
        screen.width = static_cast<int>(number[0]);
        screen.height = static_cast<int>(number[1]);
        screen.safeArea = a.size() == 6 ? Rect{float(number[2]), float(number[3]), float(number[4]), float(number[5])}
                                        : Rect{0, 0, float(screen.width), float(screen.height)};
        engine().setScreen(screen);
        h.frame();
        return ok();
    });
    addCommand("load", 1, 1, [&h, engine](const std::vector<std::string>& a) {
        std::vector<std::string> errors;
        if (!engine().loadSceneNow(a[0], errors)) {
            std::string all;
            for (auto& e : errors) all += (all.empty() ? "" : "\n") + e;
            return error("cannot load " + quoted(a[0]) + (all.empty() ? "" : ":\n" + all));
        }
        h.frame();
        return ok();
    });
    addCommand("restart", 0, 0, [&h](const std::vector<std::string>&) {
        h.restart();
        h.frame();
        return ok();
    });
    addCommand("background", 0, 0, [&h, engine](const std::vector<std::string>&) {
        engine().goToBackground();
        h.frame();
        return ok();
    });
    addCommand("foreground", 0, 0, [&h, engine](const std::vector<std::string>&) {
        engine().returnFromBackground();
        h.frame();
        return ok();
    });
    addCommand("offline", 0, 0, [engine](const std::vector<std::string>&) {
        engine().services().system->setNetworkOverride(0);
        return ok();
    });
    addCommand("online", 0, 0, [engine](const std::vector<std::string>&) {
        engine().services().system->setNetworkOverride(1);
        return ok();
    });
    addCommand("call", 1, 2, [&h, engine](const std::vector<std::string>& a) {
        std::string type, op, why;
        if (!splitDotted(a[0], type, op)) return error("call takes TYPE.OPERATION");
        Component* c = theComponent(engine(), type, why);
        if (!c) return error(why);
        if (!engine().call(*c, op, a.size() > 1 ? a[1] : "", &why)) return error(why);
        h.frame();
        return ok();
    });
    addCommand("store", 2, 2, [engine](const std::vector<std::string>& a) {
        long v;
        if (!toInt(a[1], v) || v < INT32_MIN || v > INT32_MAX) return error("store takes a 32-bit integer value");
        engine().services().store->writeInt(a[0], static_cast<int32_t>(v));
        engine().services().store->save();
        return ok();
    });
    addCommand("store-clear", 0, 0, [engine](const std::vector<std::string>&) {
        engine().services().store->clearAll();
        engine().services().store->save();
        return ok();
    });
    addCommand("screenshot", 1, 1, [&h](const std::vector<std::string>& a) {
        std::string why;
        if (!h.screenshot(a[0], why)) return error("screenshot " + a[0] + ": " + why);
        return ok();
    });
    addCommand("dump", 1, 1, [engine](const std::vector<std::string>& a) {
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

    // Expectations.
    auto ownFlag = [engine](bool wanted) {
        return [engine, wanted](const std::vector<std::string>& a) {
            std::string why;
            Object* o = theOne(engine(), a[0], why);
            if (!o) return error(why);
            if (o->shown() == wanted) return ok();
            return failed("expected " + quoted(a[0]) + (wanted ? " shown" : " hidden") + ", got " +
                          (o->shown() ? "shown" : "hidden"));
        };
    };
    addCommand("expect shown", 1, 1, ownFlag(true));
    addCommand("expect hidden", 1, 1, ownFlag(false));
    addCommand("expect text", 2, 2, [engine](const std::vector<std::string>& a) {
        std::string why;
        Object* o = theOne(engine(), a[0], why);
        if (!o) return error(why);
        if (!o->text()) return failed("expected text " + quoted(a[1]) + " on " + quoted(a[0]) + ", got no text label");
        const std::string want = unescapeLineBreaks(a[1]);
        if (o->text()->value == want) return ok();
        return failed("expected text " + quoted(a[1]) + ", got " + quoted(escapeLineBreaks(o->text()->value)));
    });
    addCommand("expect sprite", 2, 2, [engine](const std::vector<std::string>& a) {
        std::string why;
        Object* o = theOne(engine(), a[0], why);
        if (!o) return error(why);
        const std::string got = o->image() && !o->image()->sprite.empty() ? o->image()->sprite.name : "none";
        if (got == a[1]) return ok();
        return failed("expected sprite " + a[1] + " on " + quoted(a[0]) + ", got " + got);
    });
    addCommand("expect alpha", 2, 2, [engine](const std::vector<std::string>& a) {
        std::string why;
        Object* o = theOne(engine(), a[0], why);
        if (!o) return error(why);
        double want;
        if (!toDouble(a[1], want)) return error("expect alpha takes a number");
        const double got = o->image() ? o->image()->tint.a : 1.0;
        if (std::fabs(got - want) <= 0.001) return ok();
        return failed("expected alpha " + a[1] + " on " + quoted(a[0]) + ", got " + json::number(got));
    });
    addCommand("expect anchors", 5, 5, [engine](const std::vector<std::string>& a) {
        std::string why;
        Object* o = theOne(engine(), a[0], why);
        if (!o) return error(why);
        double want[4];
        for (int i = 0; i < 4; ++i)
            if (!toDouble(a[size_t(i) + 1], want[i])) return error("expect anchors takes NAME MINX MINY MAXX MAXY");
        const auto& r = o->rect();
        const double got[4] = {r.anchorMin.x, r.anchorMin.y, r.anchorMax.x, r.anchorMax.y};
        for (int i = 0; i < 4; ++i) {
            if (std::fabs(got[i] - want[i]) > 0.001)
                return failed("expected anchors " + a[1] + " " + a[2] + " " + a[3] + " " + a[4] + " on " + quoted(a[0]) +
                              ", got " + json::number(got[0]) + " " + json::number(got[1]) + " " + json::number(got[2]) +
                              " " + json::number(got[3]));
        }
        return ok();
    });
    addCommand("expect store", 2, 2, [engine](const std::vector<std::string>& a) {
        long want;
        if (!toInt(a[1], want)) return error("expect store takes an integer");
        const int32_t got = engine().services().store->readInt(a[0]);
        if (got == want) return ok();
        return failed("expected store " + a[0] + " = " + a[1] + ", got " + std::to_string(got));
    });
    addCommand("expect field", 2, 2, [engine](const std::vector<std::string>& a) {
        std::string type, field, why, got;
        if (!splitDotted(a[0], type, field)) return error("expect field takes TYPE.FIELD");
        Component* c = theComponent(engine(), type, why);
        if (!c) return error(why);
        if (!readField(engine(), *c, field, got)) return error(type + " has no int, float, bool or string field " + field);
        double gotNumber, wantNumber;
        const bool same = got == a[1] || (toDouble(got, gotNumber) && toDouble(a[1], wantNumber) &&
                                          std::fabs(gotNumber - wantNumber) <= 1e-4 * std::max(1.0, std::fabs(wantNumber)));
        if (same) return ok();
        return failed("expected " + a[0] + " = " + a[1] + ", got " + got);
    });
    addCommand("expect cursor", 1, 1, [engine](const std::vector<std::string>& a) {
        if (a[0] != "hand" && a[0] != "arrow") return error("expect cursor takes hand or arrow");
        const std::string got = engine().cursor() == Engine::Cursor::Hand ? "hand" : "arrow";
        if (got == a[0]) return ok();
        return failed("expected cursor " + a[0] + ", got " + got);
    });
    addCommand("expect sound", 1, 1, [engine](const std::vector<std::string>& a) {
        if (a[0] != "on" && a[0] != "off") return error("expect sound takes on or off");
        const Audio* audio = engine().services().audio;
        const std::string got = audio && !audio->muted() ? "on" : "off";
        if (got == a[0]) return ok();
        return failed("expected sound " + a[0] + ", got " + got);
    });
    addCommand("expect scene", 1, 1, [engine](const std::vector<std::string>& a) {
        if (engine().sceneName() == a[0]) return ok();
        return failed("expected scene " + a[0] + ", got " + engine().sceneName());
    });
    addCommand("expect log", 1, 1, [this, engine](const std::vector<std::string>& a) {
        // The cursor counts lines since the log began; the log keeps only its latest.
        const Log& log = *engine().services().log;
        const auto& lines = log.lines();
        const size_t from = logCursor_ > log.droppedLines() ? logCursor_ - log.droppedLines() : 0;
        for (size_t i = from; i < lines.size(); ++i) {
            if (lines[i] == a[0]) {
                logCursor_ = log.droppedLines() + i + 1;
                return ok();
            }
        }
        return failed("expected log line " + quoted(a[0]) + ", got " +
                      (from < lines.size() ? "none among the " + std::to_string(lines.size() - from) +
                                                 " lines since the last match (last: " + quoted(lines.back()) + ")"
                                           : std::string("no new line")));
    });
    addCommand("expect event", 1, 1, [engine](const std::vector<std::string>& a) {
        for (auto& e : engine().services().analytics->sent())
            if (e == a[0]) return ok();
        return failed("expected analytics event " + a[0] + ", got none");
    });
    addCommand("expect url", 1, 1, [engine](const std::vector<std::string>& a) {
        for (auto& u : engine().services().system->openedUrls())
            if (u == a[0]) return ok();
        const auto& urls = engine().services().system->openedUrls();
        return failed("expected url " + a[0] + " opened, got " + (urls.empty() ? std::string("none") : urls.back()));
    });
}

}  // namespace wr
