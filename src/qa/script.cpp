// The script runner: lines into words, commands by name, and the three ways a script
// runs (a file, a text, line by line). The commands are in script_actions.cpp and
// script_expectations.cpp.

#include "qa/script.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/engine.h"
#include "qa/script_commands.h"

namespace wr {

using script::error;
using script::quoted;

double ScriptHost::clock() { return engine().time(); }

void ScriptHost::tap(float x, float y) { engine().pointerDown(x, y); }

bool splitScriptLine(std::string_view line, std::vector<std::string>& words, std::string& err) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // Files are read in binary, so a line ending in CRLF still has its '\r' here, and counting
        // it as a blank drops it. A quote or # is special only where a word begins: a#b and a"b
        // are each one bare word, and "" gives an empty word.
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

// The commands keep a reference to HOST, so it must outlive the runner.
ScriptRunner::ScriptRunner(ScriptHost& host) {
    script::addActions(*this, host);
    script::addExpectations(*this, host);
}

void ScriptRunner::addCommand(const std::string& name, int minArgs, int maxArgs, Command command) {
    // Adding a name again replaces the earlier command.
    commands_[name] = Spec{minArgs, maxArgs, std::move(command)};
}

// The two-word name is tried first: `expect shown Menu` finds "expect shown" and sets argStart to
// 2, while `tap Menu` falls through to "tap" with 1. argStart is left alone when nothing is found.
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

// WORDS must not be empty, since the unknown-command message reads words[0]. Both run loops skip
// blank lines first.
bool ScriptRunner::check(const std::vector<std::string>& words, std::string& err) const {
    size_t start = 0;
    const Spec* spec = find(words, start);
    if (!spec) {
        // A lone `expect` has no subject to quote, so it is reported as an unknown command.
        err = words.size() >= 2 && words[0] == "expect" ? "unknown expectation " + quoted(words[1])
                                                        : "unknown command " + quoted(words[0]);
        return false;
    }
    // `expect text Title Hello` has 4 words and a start of 2, so 2 arguments are given.
    const int given = static_cast<int>(words.size() - start);
    if (given < spec->minArgs || given > spec->maxArgs) {
        const std::string name = start == 2 ? words[0] + " " + words[1] : words[0];
        err = name + " takes " +
              (spec->minArgs == spec->maxArgs ? std::to_string(spec->minArgs)
                                              : std::to_string(spec->minArgs) + " to " + std::to_string(spec->maxArgs)) +
              " argument" + (spec->maxArgs == 1 ? "" : "s") + ", got " + std::to_string(given);
        return false;
    }
    return true;
}

ScriptRunner::Result ScriptRunner::execute(const std::vector<std::string>& words) {
    std::string err;
    // runInteractive comes here with no check of its own, so the check is made again for lines
    // runText has already passed.
    if (!check(words, err)) return error(err);
    size_t start = 0;
    const Spec* spec = find(words, start);
    // The command sees its arguments from index 0. The count checked above is what lets it read
    // args[0] up to its minimum without testing the size.
    return spec->run(std::vector<std::string>(words.begin() + static_cast<long>(start), words.end()));
}

int ScriptRunner::runFile(const std::string& path, std::ostream& err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << path << ": cannot read the script\n";
        return 2;
    }
    std::stringstream text;
    // An empty file sets the failbit of `text` but leaves its string empty, so it runs as a script
    // with no commands and returns 0.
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
        // Blank and comment lines count too, so the number matches the line in the file.
        ++number;
        std::vector<std::string> words;
        std::string why;
        if (!splitScriptLine(line, words, why) || (!words.empty() && !check(words, why))) {
            err << fileName << ":" << number << ": " << why << "\n";
            // Reading goes on after a bad line, so one run reports all of them.
            bad = true;
            continue;
        }
        if (!words.empty()) lines.emplace_back(number, std::move(words));
    }
    if (bad) return 2;
    // The run stops at the first result that is not Ok. Only names and counts were checked above,
    // so `wait abc` gets this far and ends with 2 from the command itself.
    for (auto& [at, words] : lines) {
        Result result = execute(words);
        if (!result.output.empty()) std::cout << result.output << "\n";
        if (result.status == Status::Failed) {
            err << fileName << ":" << at << ": " << result.message << "\n";
            return 1;
        }
        if (result.status == Status::Error) {
            err << fileName << ":" << at << ": " << result.message << "\n";
            return 2;
        }
    }
    return 0;
}

// Nothing is checked ahead here, and a failed line does not stop the session: it is remembered in
// allHeld and makes the final status 1.
int ScriptRunner::runInteractive(std::istream& in, std::ostream& out) {
    std::string line;
    bool allHeld = true;
    while (std::getline(in, line)) {
        std::vector<std::string> words;
        std::string why;
        if (!splitScriptLine(line, words, why)) {
            // std::endl flushes each answer, so a program driving the runner through a pipe gets
            // it before sending its next line.
            out << "error: " << why << std::endl;
            allHeld = false;
            continue;
        }
        if (words.empty()) continue;
        Result result = execute(words);
        if (result.status == Status::Ok) {
            out << (result.output.empty() ? "ok" : result.output) << std::endl;
        } else {
            out << (result.status == Status::Failed ? "failed: " : "error: ") << result.message << std::endl;
            allHeld = false;
        }
    }
    return allHeld ? 0 : 1;
}

}  // namespace wr
