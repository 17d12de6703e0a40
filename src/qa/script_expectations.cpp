// The script's expectations: `expect SUBJECT ...` fails with what was expected and what
// was found instead.

#include <algorithm>
#include <cmath>

#include "base/json.h"
#include "base/numbers.h"
#include "engine/engine.h"
#include "qa/dump.h"
#include "qa/script_commands.h"

namespace wr::script {

namespace {

// "\n" in a script's text is a line break; the text a failure shows writes it back so.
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

}  // namespace

void addExpectations(ScriptRunner& runner, ScriptHost& h) {
    auto engine = [&h]() -> Engine& { return h.engine(); };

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
    runner.addCommand("expect shown", 1, 1, ownFlag(true));
    runner.addCommand("expect hidden", 1, 1, ownFlag(false));
    runner.addCommand("expect text", 2, 2, [engine](const std::vector<std::string>& a) {
        std::string why;
        Object* o = theOne(engine(), a[0], why);
        if (!o) return error(why);
        if (!o->text()) return failed("expected text " + quoted(a[1]) + " on " + quoted(a[0]) + ", got no text label");
        const std::string want = unescapeLineBreaks(a[1]);
        if (o->text()->value == want) return ok();
        return failed("expected text " + quoted(a[1]) + ", got " + quoted(escapeLineBreaks(o->text()->value)));
    });
    runner.addCommand("expect sprite", 2, 2, [engine](const std::vector<std::string>& a) {
        std::string why;
        Object* o = theOne(engine(), a[0], why);
        if (!o) return error(why);
        const std::string got = o->image() && !o->image()->sprite.empty() ? o->image()->sprite.name : "none";
        if (got == a[1]) return ok();
        return failed("expected sprite " + a[1] + " on " + quoted(a[0]) + ", got " + got);
    });
    runner.addCommand("expect alpha", 2, 2, [engine](const std::vector<std::string>& a) {
        std::string why;
        Object* o = theOne(engine(), a[0], why);
        if (!o) return error(why);
        double want;
        if (!readNumber(a[1], want)) return error("expect alpha takes a number");
        const double got = o->image() ? o->image()->tint.a : 1.0;
        if (std::fabs(got - want) <= 0.001) return ok();
        return failed("expected alpha " + a[1] + " on " + quoted(a[0]) + ", got " + json::number(got));
    });
    runner.addCommand("expect anchors", 5, 5, [engine](const std::vector<std::string>& a) {
        std::string why;
        Object* o = theOne(engine(), a[0], why);
        if (!o) return error(why);
        double want[4];
        for (int i = 0; i < 4; ++i)
            if (!readNumber(a[size_t(i) + 1], want[i])) return error("expect anchors takes NAME MINX MINY MAXX MAXY");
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
    runner.addCommand("expect store", 2, 2, [engine](const std::vector<std::string>& a) {
        const auto want = parseInteger<long>(a[1]);
        if (!want) return error("expect store takes an integer");
        const int32_t got = engine().services().store->readInt(a[0]);
        if (got == *want) return ok();
        return failed("expected store " + a[0] + " = " + a[1] + ", got " + std::to_string(got));
    });
    runner.addCommand("expect field", 2, 2, [engine](const std::vector<std::string>& a) {
        std::string type, field, why, got;
        if (!splitDotted(a[0], type, field)) return error("expect field takes TYPE.FIELD");
        Component* c = theComponent(engine(), type, why);
        if (!c) return error(why);
        if (!readField(engine(), *c, field, got)) return error(type + " has no int, float, bool or string field " + field);
        double gotNumber, wantNumber;
        const bool same = got == a[1] || (readNumber(got, gotNumber) && readNumber(a[1], wantNumber) &&
                                          std::fabs(gotNumber - wantNumber) <= 1e-4 * std::max(1.0, std::fabs(wantNumber)));
        if (same) return ok();
        return failed("expected " + a[0] + " = " + a[1] + ", got " + got);
    });
    runner.addCommand("expect cursor", 1, 1, [engine](const std::vector<std::string>& a) {
        if (a[0] != "hand" && a[0] != "arrow") return error("expect cursor takes hand or arrow");
        const std::string got = engine().cursor() == Engine::Cursor::Hand ? "hand" : "arrow";
        if (got == a[0]) return ok();
        return failed("expected cursor " + a[0] + ", got " + got);
    });
    runner.addCommand("expect sound", 1, 1, [engine](const std::vector<std::string>& a) {
        if (a[0] != "on" && a[0] != "off") return error("expect sound takes on or off");
        const Audio* audio = engine().services().audio;
        const std::string got = audio && !audio->muted() ? "on" : "off";
        if (got == a[0]) return ok();
        return failed("expected sound " + a[0] + ", got " + got);
    });
    runner.addCommand("expect scene", 1, 1, [engine](const std::vector<std::string>& a) {
        if (engine().sceneName() == a[0]) return ok();
        return failed("expected scene " + a[0] + ", got " + engine().sceneName());
    });
    // Each match is looked for after the previous one. LINES_PASSED counts the lines of the
    // whole log up to and with that match, the ones the bounded log has dropped since
    // included (Log::droppedLines()): a count the dropping does not move.
    runner.addCommand("expect log", 1, 1, [engine, linesPassed = size_t{0}](const std::vector<std::string>& a) mutable {
        const Log& log = *engine().services().log;
        const auto& lines = log.lines();
        const size_t from = linesPassed > log.droppedLines() ? linesPassed - log.droppedLines() : 0;
        for (size_t i = from; i < lines.size(); ++i) {
            if (lines[i] == a[0]) {
                linesPassed = log.droppedLines() + i + 1;
                return ok();
            }
        }
        return failed("expected log line " + quoted(a[0]) + ", got " +
                      (from < lines.size() ? "none among the " + std::to_string(lines.size() - from) +
                                                 " lines since the last match (last: " + quoted(lines.back()) + ")"
                                           : std::string("no new line")));
    });
    runner.addCommand("expect event", 1, 1, [engine](const std::vector<std::string>& a) {
        for (auto& e : engine().services().analytics->sent())
            if (e == a[0]) return ok();
        return failed("expected analytics event " + a[0] + ", got none");
    });
    runner.addCommand("expect url", 1, 1, [engine](const std::vector<std::string>& a) {
        for (auto& u : engine().services().system->openedUrls())
            if (u == a[0]) return ok();
        const auto& urls = engine().services().system->openedUrls();
        return failed("expected url " + a[0] + " opened, got " + (urls.empty() ? std::string("none") : urls.back()));
    });
}

}  // namespace wr::script
