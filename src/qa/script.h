#pragma once
// Automation scripts: one command a line, `#` starts a comment, an argument with spaces
// is written in double quotes ("ButtonItem (0)"). The runner plays the game through the
// same paths a player's taps take and checks the state with `expect`.

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace wr {

class Engine;

// What the runner needs of the app around the engine.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    virtual Engine& engine() = 0;
    // One frame: on the virtual clock headless, paced and shown in a window.
    virtual void frame() = 0;
    // Ends the app as a kill would and starts it again on "TitleScene" with the same save.
    virtual void restart() = 0;
    virtual bool screenshot(const std::string& pngPath, std::string& error) = 0;
    // The host's clock in seconds. The engine's unless the host keeps its own, which runs
    // on while the game sleeps in the background (the ad network lives by it).
    virtual double clock();
    // The pointer going down at a screen pixel (origin top-left), sent where the host sends
    // a player's touch: the game, or whatever covers it. The runner lifts it again.
    virtual void tap(float x, float y);
};

// Splits a script line into words; false with ERROR for an unterminated quote.
bool splitScriptLine(std::string_view line, std::vector<std::string>& words, std::string& error);

class ScriptRunner {
public:
    enum class Status { Ok, Failed, Error };
    struct Result {
        Status status = Status::Ok;
        std::string message;  // "expected ..., got ..." or the error
        std::string output;   // what `dump -` writes
    };
    // An extra command: receives the words after the command name.
    using Command = std::function<Result(const std::vector<std::string>& args)>;

    explicit ScriptRunner(ScriptHost& host);

    // Adds a command (`ad-close`, say) or an `expect` subject (`expect ad ...` is registered as "expect ad").
    void addCommand(const std::string& name, int minArgs, int maxArgs, Command command);

    // Runs a whole script; returns the exit status (0 all held, 1 an expectation failed,
    // 2 unreadable script or bad command), writing "FILE:LINE: ..." to ERR.
    int runFile(const std::string& path, std::ostream& err);
    int runText(const std::string& text, const std::string& fileName, std::ostream& err);
    // Runs each line as it arrives and answers every command with one line on OUT.
    int runInteractive(std::istream& in, std::ostream& out);

    // Checks a command's name and argument count without running it.
    bool check(const std::vector<std::string>& words, std::string& error) const;
    Result execute(const std::vector<std::string>& words);

private:
    struct Spec {
        int minArgs, maxArgs;
        Command run;
    };
    const Spec* find(const std::vector<std::string>& words, size_t& argStart) const;

    std::map<std::string, Spec> commands_;
};

}  // namespace wr
