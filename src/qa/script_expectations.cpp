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
        // Runs on words splitScriptLine has already split, which leaves \n as two characters. A
        // backslash before anything else is kept as it is.
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Keeps a failure message on one line even when the label's text has several.
std::string escapeLineBreaks(const std::string& s) {
    std::string out;
    for (char c : s) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

}  // namespace

// Each expectation reads the state as the last command left it and runs no frame. Failed means the
// state was read and differs, which ends a script with 1; Error means the question could not be
// asked (no single object of that name, a malformed number) and ends it with 2.
void addExpectations(ScriptRunner& runner, ScriptHost& host) {
    auto engine = [&host]() -> Engine& { return host.engine(); };

    // Makes the command for both `expect shown` and `expect hidden`. theOne() finds objects
    // whether shown or not, so a hidden one can be asked about, while a missing one is an error
    // and does not pass as hidden.
    auto ownFlag = [engine](bool wanted) {
        return [engine, wanted](const std::vector<std::string>& args) {
            std::string why;
            Object* object = theOne(engine(), args[0], why);
            if (!object) return error(why);
            if (object->shown() == wanted) return ok();
            return failed("expected " + quoted(args[0]) + (wanted ? " shown" : " hidden") + ", got " +
                          (object->shown() ? "shown" : "hidden"));
        };
    };
    runner.addCommand("expect shown", 1, 1, ownFlag(true));
    runner.addCommand("expect hidden", 1, 1, ownFlag(false));
    runner.addCommand("expect text", 2, 2, [engine](const std::vector<std::string>& args) {
        std::string why;
        Object* object = theOne(engine(), args[0], why);
        if (!object) return error(why);
        // An object without a label is a failed expectation, not an error: the object was found,
        // and it lacks what was expected of it.
        if (!object->text()) return failed("expected text " + quoted(args[1]) + " on " + quoted(args[0]) + ", got no text label");
        const std::string want = unescapeLineBreaks(args[1]);
        if (object->text()->value == want) return ok();
        // The expected text is shown as the script wrote it and the found text is escaped to
        // match, so the two can be compared by eye.
        return failed("expected text " + quoted(args[1]) + ", got " + quoted(escapeLineBreaks(object->text()->value)));
    });
    runner.addCommand("expect sprite", 2, 2, [engine](const std::vector<std::string>& args) {
        std::string why;
        Object* object = theOne(engine(), args[0], why);
        if (!object) return error(why);
        // An object with no image and an image with an empty sprite both read as "none", so
        // `expect sprite Icon none` checks that nothing is set.
        const std::string got = object->image() && !object->image()->sprite.empty() ? object->image()->sprite.name : "none";
        if (got == args[1]) return ok();
        return failed("expected sprite " + args[1] + " on " + quoted(args[0]) + ", got " + got);
    });
    runner.addCommand("expect alpha", 2, 2, [engine](const std::vector<std::string>& args) {
        std::string why;
        Object* object = theOne(engine(), args[0], why);
        if (!object) return error(why);
        double want;
        if (!readNumber(args[1], want)) return error("expect alpha takes a number");
        // Only the tint of the object's own image is read; an object without an image counts as
        // fully opaque, 1.
        const double got = object->image() ? object->image()->tint.a : 1.0;
        // The tolerance is absolute: 0.5 accepts 0.4995 but not 0.498.
        if (std::fabs(got - want) <= 0.001) return ok();
        return failed("expected alpha " + args[1] + " on " + quoted(args[0]) + ", got " + json::number(got));
    });
    runner.addCommand("expect anchors", 5, 5, [engine](const std::vector<std::string>& args) {
        std::string why;
        Object* object = theOne(engine(), args[0], why);
        if (!object) return error(why);
        double want[4];
        // All four numbers are read before any is compared, so a malformed one is an error even
        // when an earlier anchor already differs. args[0] is the name, hence the + 1.
        for (int i = 0; i < 4; ++i)
            if (!readNumber(args[size_t(i) + 1], want[i])) return error("expect anchors takes NAME MINX MINY MAXX MAXY");
        const auto& rect = object->rect();
        const double got[4] = {rect.anchorMin.x, rect.anchorMin.y, rect.anchorMax.x, rect.anchorMax.y};
        for (int i = 0; i < 4; ++i) {
            // One anchor out of tolerance fails the line, and the message gives all four so the
            // whole rectangle can be seen.
            if (std::fabs(got[i] - want[i]) > 0.001)
                return failed("expected anchors " + args[1] + " " + args[2] + " " + args[3] + " " + args[4] + " on " + quoted(args[0]) +
                              ", got " + json::number(got[0]) + " " + json::number(got[1]) + " " + json::number(got[2]) +
                              " " + json::number(got[3]));
        }
        return ok();
    });
    runner.addCommand("expect store", 2, 2, [engine](const std::vector<std::string>& args) {
        const auto want = parseInteger<long>(args[1]);
        if (!want) return error("expect store takes an integer");
        const int32_t got = engine().services().store->readInt(args[0]);
        // The stored 32-bit value is compared as a long, so a wanted number is not cut down to fit
        // before the comparison.
        if (got == *want) return ok();
        return failed("expected store " + args[0] + " = " + args[1] + ", got " + std::to_string(got));
    });
    runner.addCommand("expect field", 2, 2, [engine](const std::vector<std::string>& args) {
        std::string type, field, why, got;
        if (!splitDotted(args[0], type, field)) return error("expect field takes TYPE.FIELD");
        Component* component = theComponent(engine(), type, why);
        if (!component) return error(why);
        // The field arrives as text in GOT, whatever its type, and is compared as text first.
        if (!readField(engine(), *component, field, got)) return error(type + " has no int, float, bool or string field " + field);
        double gotNumber, wantNumber;
        // If the texts differ, both must read as numbers to match, so 1 equals 1.0 while words
        // must be identical. The tolerance grows with the wanted value but never falls below
        // 0.0001: for 1000 it is 0.1, so 1000.05 passes; for 0.5 it is 0.0001.
        const bool same = got == args[1] || (readNumber(got, gotNumber) && readNumber(args[1], wantNumber) &&
                                          std::fabs(gotNumber - wantNumber) <= 1e-4 * std::max(1.0, std::fabs(wantNumber)));
        if (same) return ok();
        return failed("expected " + args[0] + " = " + args[1] + ", got " + got);
    });
    runner.addCommand("expect cursor", 1, 1, [engine](const std::vector<std::string>& args) {
        // The word is checked before the state, so a typo is an error and not a failed
        // expectation.
        if (args[0] != "hand" && args[0] != "arrow") return error("expect cursor takes hand or arrow");
        // Any cursor other than Hand reads as "arrow".
        const std::string got = engine().cursor() == Engine::Cursor::Hand ? "hand" : "arrow";
        if (got == args[0]) return ok();
        return failed("expected cursor " + args[0] + ", got " + got);
    });
    runner.addCommand("expect sound", 1, 1, [engine](const std::vector<std::string>& args) {
        if (args[0] != "on" && args[0] != "off") return error("expect sound takes on or off");
        const Audio* audio = engine().services().audio;
        // Having no audio service counts as "off", the same as being muted.
        const std::string got = audio && !audio->muted() ? "on" : "off";
        if (got == args[0]) return ok();
        return failed("expected sound " + args[0] + ", got " + got);
    });
    runner.addCommand("expect scene", 1, 1, [engine](const std::vector<std::string>& args) {
        if (engine().sceneName() == args[0]) return ok();
        return failed("expected scene " + args[0] + ", got " + engine().sceneName());
    });
    // Each match is looked for after the previous one. LINES_PASSED counts the lines of the
    // whole log up to and with that match, the ones the bounded log has dropped since
    // included (Log::droppedLines()): a count the dropping does not move.
    runner.addCommand("expect log", 1, 1, [engine, linesPassed = size_t{0}](const std::vector<std::string>& args) mutable {
        // linesPassed belongs to the copy of this lambda the runner stores, so it lasts from one
        // script line to the next and starts at 0 in each runner.
        const Log& log = *engine().services().log;
        const auto& lines = log.lines();
        // Turns the count over the whole log into an index among the lines still kept: 120 passed
        // with 100 dropped starts at 20. If 150 have been dropped, the last match is gone too and
        // the search starts at 0.
        const size_t from = linesPassed > log.droppedLines() ? linesPassed - log.droppedLines() : 0;
        for (size_t i = from; i < lines.size(); ++i) {
            if (lines[i] == args[0]) {
                // With 100 dropped and a match at index 24 this becomes 125, so the next search
                // starts at index 25 and the same text must be logged again to match twice. A
                // search that fails leaves the count alone, so the same lines can be searched for
                // something else.
                linesPassed = log.droppedLines() + i + 1;
                return ok();
            }
        }
        // lines.back() is read only when FROM is below the size, so the list is not empty there.
        return failed("expected log line " + quoted(args[0]) + ", got " +
                      (from < lines.size() ? "none among the " + std::to_string(lines.size() - from) +
                                                 " lines since the last match (last: " + quoted(lines.back()) + ")"
                                           : std::string("no new line")));
    });
    runner.addCommand("expect event", 1, 1, [engine](const std::vector<std::string>& args) {
        // Searches everything in sent(), with no memory of earlier matches: unlike `expect log`,
        // order does not matter and one event can satisfy several lines.
        for (const auto& event : engine().services().analytics->sent())
            if (event == args[0]) return ok();
        return failed("expected analytics event " + args[0] + ", got none");
    });
    runner.addCommand("expect url", 1, 1, [engine](const std::vector<std::string>& args) {
        const auto& urls = engine().services().system->openedUrls();
        for (const auto& url : urls)
            if (url == args[0]) return ok();
        // Any opened address may match, in whatever order, but a failure shows just the latest
        // one, or "none" if the list is empty.
        return failed("expected url " + args[0] + " opened, got " + (urls.empty() ? std::string("none") : urls.back()));
    });
}

}  // namespace wr::script
