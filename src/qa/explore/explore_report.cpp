// The explorer's results written down: the script from the title to a state, the report
// as text and as JSON, and the scripts as files.

#include <filesystem>
#include <fstream>

#include "base/json.h"
#include "qa/explore/explorer.h"

namespace wr::exploring {

// Adds to the walk a check of where it ends: the scene, the saved values and the sprite in each
// slot, so that a replay which drifts from the search fails at an expect line.
ExploreReport::Script Explorer::scriptTo(int state, const std::string& reason) const {
    ExploreReport::Script script = walkTo(state, reason);
    const State& s = states_[size_t(state)];
    // An ending state gets the walk alone: record() keeps no held items for it, so the slot lines
    // below would claim that each slot is empty.
    if (s.ending) return script;
    script.lines.push_back("# the state it reaches");
    script.lines.push_back("expect scene " + rules_.scene);
    const std::map<std::string, int32_t> store = storeOf(s);
    for (auto& [key, v] : store) script.lines.push_back("expect store " + quoteWord(key) + " " + std::to_string(v));
    // A progress key missing from the save is expected as 0. With progress keys a and b and a save
    // holding only a = 2, the script expects a 2 and b 0.
    for (const std::string& key : rules_.progressKeys)
        if (!store.count(key)) script.lines.push_back("expect store " + quoteWord(key) + " 0");
    const std::vector<std::string> held = barOf(s);
    // Held items fill the slots from the first on, and the slots after them must show the empty
    // sprite: with two items and four slots, slots 2 and 3 are expected empty.
    for (size_t i = 0; i < slots_.size(); ++i)
        script.lines.push_back("expect sprite " + quoteWord(layout_.objects[size_t(slots_[i])]->name()) + " " +
                               (i < held.size() ? held[i] : rules_.emptySlotSprite));
    return script;
}

// Follows the parent links back from the state, then writes the steps in the order they are
// played. A parent is recorded before its children, so its number is lower and the loop ends, at
// state 0, the start, which no step led to. A state keeps the parent it was first found from, and
// the search is breadth first, so no recorded way takes fewer actions.
ExploreReport::Script Explorer::walkTo(int state, const std::string& reason) const {
    ExploreReport::Script script;
    script.reason = reason;
    std::vector<int> chain;
    for (int s = state; s > 0; s = states_[size_t(s)].parent) chain.push_back(s);
    script.lines.push_back("store-clear");
    for (auto& l : rules_.fromTitle) script.lines.push_back(l);
    // The wait the scene needed to settle, with the replay's margin on top: 0.5 s settled becomes
    // "wait 0.60". Nothing is written when it settled at once.
    if (startWait_ > 1e-6) script.lines.push_back("wait " + seconds(startWait_ + kWaitMargin));
    script.lines.push_back("expect scene " + rules_.scene);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const State& s = states_[size_t(*it)];
        if (s.step >= 0) script.lines.push_back("# " + steps_[size_t(s.step)].id);
        // record() ends each line with a newline, so cutting at newlines leaves no rest behind,
        // and a step without lines adds none.
        for (size_t at = 0, end; (end = s.lines.find('\n', at)) != std::string::npos; at = end + 1)
            script.lines.push_back(s.lines.substr(at, end - at));
    }
    // Counts steps, not script lines: one step may take several taps and waits.
    script.actions = static_cast<int>(chain.size());
    return script;
}

}  // namespace wr::exploring

namespace wr {

namespace {

// Begins with a comma, so it can only follow another member of the same object. The name goes in
// unescaped and must need no escaping. Items a and b under "keys" give ,"keys":["a","b"].
void jsonList(std::string& out, const char* name, const std::vector<std::string>& items) {
    out += std::string(",\"") + name + "\":[";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + json::quote(items[i]);
    out += "]";
}

std::string jsonScript(const ExploreReport::Script& s) {
    std::string out = "{\"reason\":" + json::quote(s.reason) + ",\"actions\":" + std::to_string(s.actions) +
                      ",\"states\":" + std::to_string(s.states) + ",\"lines\":[";
    for (size_t i = 0; i < s.lines.size(); ++i) out += (i ? "," : "") + json::quote(s.lines[i]);
    return out + "]}";
}

}  // namespace

std::string ExploreReport::json() const {
    std::string out = "{\"scene\":" + json::quote(scene);
    out += ",\"clean\":" + std::string(clean() ? "true" : "false");
    out += ",\"complete\":" + std::string(complete ? "true" : "false");
    // The reason for stopping is written only for an incomplete search; a complete one has null
    // here.
    out += ",\"stoppedAt\":" + (complete ? std::string("null") : json::quote(stoppedAt));
    out += ",\"states\":" + std::to_string(states) + ",\"actions\":" + std::to_string(actions);
    out += ",\"seconds\":" + json::number(seconds);
    out += ",\"peakBytes\":" + std::to_string(peakBytes);
    out += ",\"deadStates\":" + std::to_string(deadStates);
    out += ",\"softLocks\":[";
    for (size_t i = 0; i < softLocks.size(); ++i) out += (i ? "," : "") + jsonScript(softLocks[i]);
    out += "]";
    out += ",\"playthrough\":" + (playthrough ? jsonScript(*playthrough) : std::string("null"));
    jsonList(out, "errors", errors);
    // Opened by hand, not through jsonList, whose leading comma would be wrong for the first
    // member of the object.
    out += ",\"deadEnds\":{\"buttons\":[";
    for (size_t i = 0; i < unusedButtons.size(); ++i) out += (i ? "," : "") + json::quote(unusedButtons[i]);
    out += "]";
    jsonList(out, "items", unusedItems);
    jsonList(out, "keys", unwrittenKeys);
    jsonList(out, "objects", unshownObjects);
    out += "},\"steps\":[";
    for (size_t i = 0; i < steps.size(); ++i) {
        const ExploreStep& s = steps[i];
        out += (i ? "," : "");
        out += "{\"id\":" + json::quote(s.id) + ",\"kind\":" + json::quote(s.kind) +
               ",\"item\":" + json::quote(s.item) + ",\"softLock\":" + (s.softLock ? "true" : "false") + "}";
    }
    out += "],\"enables\":[";
    for (size_t i = 0; i < enables.size(); ++i)
        out += (i ? "," : "") + std::string("[") + std::to_string(enables[i].first) + "," +
               std::to_string(enables[i].second) + "]";
    out += "]}";
    return out;
}

void ExploreReport::print(std::ostream& out) const {
    out << "explored " << scene << ": " << states << " states, " << actions << " actions in " << std::fixed
        << std::setprecision(1) << seconds << " s" << (complete ? "" : " (incomplete: stopped at " + stoppedAt + ")")
        << "\n";
    out << "soft-locks: " << softLocks.size();
    if (deadStates) out << " (" << deadStates << " states from which the ending cannot be reached)";
    out << "\n";
    // Numbered from 1, as writeExploreScripts numbers its files, so a line here and a script with
    // the same number are the same soft-lock.
    for (size_t i = 0; i < softLocks.size(); ++i)
        out << "  softlock-" << i + 1 << ": " << softLocks[i].reason << " (" << softLocks[i].actions << " actions; "
            << softLocks[i].states << (softLocks[i].states == 1 ? " state" : " states") << " entered this way)\n";
    for (auto& e : errors) out << "error: " << e << "\n";
    auto list = [&](const char* what, const std::vector<std::string>& items) {
        if (items.empty()) return;
        out << what << ":";
        for (auto& i : items) out << " " << i;
        out << "\n";
    };
    list("dead ends: buttons never used", unusedButtons);
    list("dead ends: items never used", unusedItems);
    list("dead ends: progress keys never written", unwrittenKeys);
    list("dead ends: objects never shown", unshownObjects);
    // Without a playthrough, only a complete search can say that the ending is never reached; a
    // stopped one can speak only for the states it explored.
    if (playthrough)
        out << "shortest playthrough: " << playthrough->actions << " actions\n";
    else if (complete)
        out << "the ending is never reached\n";
    else
        out << "the ending is not among the states explored\n";
}

// The options, if any, must come out as the very first line, before the comments; every line, the
// last one too, ends with a newline.
std::string scriptText(const ExploreReport::Script& script, const std::string& options) {
    std::string out;
    if (!options.empty()) out += "#! " + options + "\n";
    out += "# Written by witchroom --explore: " + script.reason + ".\n";
    out += "# Replays from the title with an empty save: witchroom --headless --script FILE\n";
    for (auto& l : script.lines) out += l + "\n";
    return out;
}

// Stops at the first file that fails, with its path in why; files written before it stay in the
// folder.
bool writeExploreScripts(const ExploreReport& report, const std::string& folder, const std::string& options,
                         std::string& why) {
    namespace fs = std::filesystem;
    // With an error code the call does not throw. A folder that could not be made shows up below,
    // when a file in it does not open.
    std::error_code ec;
    fs::create_directories(folder, ec);
    auto write = [&](const std::string& name, const ExploreReport::Script& s) {
        std::ofstream out(fs::path(folder) / name, std::ios::binary);
        // A file that did not open leaves the stream failed, so the insertion fails as well and
        // one test covers both.
        if (!(out << scriptText(s, options))) {
            why = "cannot write " + (fs::path(folder) / name).string();
            return false;
        }
        return true;
    };
    if (report.playthrough && !write("playthrough.script", *report.playthrough)) return false;
    // A soft-lock without lines gets no file but keeps its number: if the second of three has
    // none, the files are softlock-1 and softlock-3.
    for (size_t i = 0; i < report.softLocks.size(); ++i)
        if (!report.softLocks[i].lines.empty() &&
            !write("softlock-" + std::to_string(i + 1) + ".script", report.softLocks[i]))
            return false;
    return true;
}

}  // namespace wr
