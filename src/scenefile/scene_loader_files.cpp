// Reading a scene file and the files it includes, each checked before the parser sees it.

#include <algorithm>

#include "base/safe_files.h"
#include "scenefile/scene_loader_build.h"

namespace wr::scene_file {

namespace {

bool inside(const fs::path& folder, const fs::path& file) {
    const fs::path relative = file.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

// The line of the first byte outside ASCII that stands outside a string or a comment, or
// 0 if there is none. TOML allows such characters only there, and toml++ 3.3 runs into
// __builtin_unreachable on some of them elsewhere (the kana among them: "[し]"), so a file
// with one is refused before the parser sees it.
uint32_t nonAsciiOutsideStrings(std::string_view text) {
    enum class In { Plain, Comment, Basic, Literal, MultiBasic, MultiLiteral } in = In::Plain;
    // The length of the run of QUOTE starting at I, which tells a triple quote from a single one.
    auto quotesAt = [&](size_t i, char quote) {
        size_t n = 0;
        while (i + n < text.size() && text[i + n] == quote) ++n;
        return n;
    };
    uint32_t line = 1;
    for (size_t i = text.starts_with("\xEF\xBB\xBF") ? 3 : 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            // A comment or a one-line string ends with its line even if its quote was never
            // closed, so one slip does not hide the rest of the file. The two multi-line modes
            // carry on.
            if (in == In::Comment || in == In::Basic || in == In::Literal) in = In::Plain;
            continue;
        }
        switch (in) {
            case In::Plain:
                // The cast matters where char is signed: there the byte 0xE3 is negative and would
                // never reach 0x80.
                if (static_cast<unsigned char>(c) >= 0x80) return line;
                if (c == '#') in = In::Comment;
                if (c == '"' || c == '\'') {
                    // An empty string "" is a run of two, so it opens as a one-line string and its
                    // second quote closes it on the next turn.
                    const bool multi = quotesAt(i, c) >= 3;
                    in = c == '"' ? (multi ? In::MultiBasic : In::Basic) : (multi ? In::MultiLiteral : In::Literal);
                    // Two here and one from the loop step over all three opening quotes, so none
                    // of them is taken for a closing one.
                    if (multi) i += 2;
                }
                break;
            case In::Comment: break;
            case In::Basic:
            case In::MultiBasic:
                // An escaped character is skipped so that \" does not close the string. A
                // backslash at the end of a line leaves the newline to the loop, which has to
                // count it.
                if (c == '\\' && i + 1 < text.size() && text[i + 1] != '\n')
                    ++i;
                else if (c == '"' && (in == In::Basic || quotesAt(i, c) >= 3)) {
                    // TOML lets one or two quotes stand right before the closing three, so a run
                    // of up to five belongs to this string. For five, i moves on by 4 and the loop
                    // adds the last; a sixth quote would open a new string.
                    if (in == In::MultiBasic) i += std::min<size_t>(quotesAt(i, c), 5) - 1;
                    in = In::Plain;
                }
                break;
            case In::Literal:
            case In::MultiLiteral:
                // Literal strings have no escapes, so a backslash gets no special case here.
                if (c == '\'' && (in == In::Literal || quotesAt(i, c) >= 3)) {
                    if (in == In::MultiLiteral) i += std::min<size_t>(quotesAt(i, c), 5) - 1;
                    in = In::Plain;
                }
                break;
        }
    }
    return 0;
}

// The disk: real paths by the file system, links followed.
class DiskFiles : public SceneFiles {
public:
    // canonical() fails for a path that does not exist; the error_code form turns that into
    // nullopt instead of an exception.
    std::optional<fs::path> realPath(const fs::path& path) const override {
        std::error_code ec;
        fs::path real = fs::canonical(path, ec);
        if (ec) return std::nullopt;
        return real;
    }
    // Reaching LIMIT counts as success and the contents are simply cut there, so a caller that
    // must notice a longer file asks for one byte more than it accepts. After a failure CONTENTS
    // may hold part of the file.
    bool read(const fs::path& path, size_t limit, std::string& contents) const override {
        // Only a regular file: a folder would read as an empty file, and a FIFO, opened
        // the usual way, would hold the game (and --check-scenes) forever.
        OpenedFile file = openRegularFile(path, O_RDONLY);
        if (!file) return false;
        contents.clear();
        char buffer[1 << 16];
        while (contents.size() < limit) {
            const ssize_t got = ::read(file.fd.get(), buffer, std::min(sizeof buffer, limit - contents.size()));
            // A signal interrupted the call before any byte came, so the same read is tried again.
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return false;
            if (got == 0) break;
            contents.append(buffer, static_cast<size_t>(got));
        }
        return true;
    }
};

}  // namespace

// For limits that end the whole load: once stopped_ is set, read() returns at once and the object
// loops of the files still open break off. Other faults set incomplete_ alone and let the
// remaining files be read.
void Build::stop(const SourceFile& file, uint32_t line, std::string text) {
    problem(file, line, std::move(text));
    incomplete_ = true;
    stopped_ = true;
}

// Reads one file, from TEXT if given and else through source_, and appends its objects to
// entries_. An include met on the way goes through include() and back into this method, so
// entries_ keeps the order of the text: object A, an include holding B and C, then D gives A, B,
// C, D. INCLUDER is null for a file that no other file includes; otherwise it and INCLUDELINE say
// where to report a file that cannot be read.
void Build::read(const fs::path& path, const std::string* text, bool isScene,
                 const std::optional<Written>& defaultParent, const SourceFile* includer, uint32_t includeLine) {
    using Limits = SceneFileLimits;
    if (stopped_) return;
    if (includer && files_.size() >= Limits::kFiles)
        return stop(*includer, includeLine,
                    "a scene reads at most " + std::to_string(Limits::kFiles) +
                        " files, an include counted each time; this include is one more");
    // This reference and the pointers put in entries_ stay in use while nested includes add to
    // files_, so files_ must be a container whose elements do not move as it grows.
    SourceFile& file = files_.emplace_back();
    file.path = path;
    file.shown = shownPath(path);
    file.order = files_.size() - 1;
    // Cannot wrap below zero, because bytesRead_ grows here only by contents that fitted the
    // budget.
    const size_t budget = Limits::kBytes - bytesRead_;
    std::string contents;
    if (text) {
        // One byte over the budget is enough to prove the file too long without reading it all:
        // with 10 bytes left, 11 are asked for, and getting 11 means refusal.
        contents = text->substr(0, budget + 1);
    } else if (!source_.read(path, budget + 1, contents)) {
        incomplete_ = true;
        if (includer)
            problem(*includer, includeLine, "cannot read the included file " + file.shown);
        else
            problem(file, 1, isScene ? "cannot read the scene file" : "cannot read the file");
        return;
    }
    if (contents.size() > budget) {
        const std::string tell = "a scene's files come to at most " + std::to_string(Limits::kBytes) +
                                 " bytes together; this file goes past that";
        return includer ? stop(*includer, includeLine, tell) : stop(file, 1, tell);
    }
    bytesRead_ += contents.size();
    if (const uint32_t line = nonAsciiOutsideStrings(contents)) {
        incomplete_ = true;
        problem(file, line, "a character outside ASCII stands outside a string or a comment (write text in quotes)");
        return;
    }
    try {
        file.document = toml::parse(std::string_view(contents), std::string_view(file.shown));
    } catch (const toml::parse_error& e) {
        // The parser stops at its first error, so nothing more of this file is known.
        incomplete_ = true;
        problem(file, e.source().begin.line, std::string(e.description()));
        return;
    }

    // Pushed before the includes are followed, so that they see this file as open, and popped
    // after the last object. If no real path can be had, the path as given stands in for it.
    stack_.push_back(Open{source_.realPath(path).value_or(path), path});
    for (auto&& [key, value] : file.document) {
        if (key.str() == "object") continue;
        if (isScene && key.str() == "scene") {
            if (!value.is_string())
                problem(file, lineOf(value),
                        "scene is the scene's name, a string; got " + std::string(describe(value)));
            else if (value.as_string()->get() != sceneName_)
                problem(file, lineOf(value),
                        "this file says scene " + inQuotes(value.as_string()->get()) + " but is loaded as " +
                            inQuotes(sceneName_) + " (the scene's name is its file's name)");
            continue;
        }
        problem(file, lineOf(key, value),
                "unknown top-level key " + inQuotes(key.str()) +
                    (isScene ? " (a scene file holds [[object]] entries and an optional scene name)"
                             : " (an included file holds only [[object]] entries)"));
    }
    if (const toml::node* objects = file.document.get("object")) {
        const toml::array* list = objects->as_array();
        if (!list) {
            incomplete_ = true;
            problem(file, lineOf(*objects),
                    "object must be a list of tables, each written [[object]]; got " + std::string(describe(*objects)));
        } else {
            for (const toml::node& element : *list) {
                // An include earlier in this list may have hit a limit and stopped the load.
                if (stopped_) break;
                const toml::table* table = element.as_table();
                if (!table) {
                    incomplete_ = true;
                    problem(file, lineOf(element),
                            "each object must be a table; got " + std::string(describe(element)));
                } else if (table->contains("include")) {
                    // An include takes the place of an object in the list but does not itself
                    // count towards kObjects; the objects it brings do.
                    include(file, *table, defaultParent);
                } else if (entries_.size() >= Limits::kObjects) {
                    stop(file, lineOf(element),
                         "a scene holds at most " + std::to_string(Limits::kObjects) +
                             " objects, its includes' among them; this one is more (the files are read no further)");
                } else {
                    // The entry points into file.document, so the document must live as long as
                    // entries_ is used.
                    entries_.push_back(Entry{table, &file, defaultParent});
                }
            }
        }
    }
    stack_.pop_back();
}

// DEFAULTPARENT is a copy: a parent written on this include replaces the inherited one for the
// included file only, and the includer's later objects keep their own.
void Build::include(const SourceFile& file, const toml::table& table, std::optional<Written> defaultParent) {
    for (auto&& [key, value] : table) {
        if (key.str() == "include" || key.str() == "parent") continue;
        problem(file, lineOf(key, value),
                "an include takes only include and parent; " + inQuotes(key.str()) + " belongs in the included file");
    }
    // read() calls this only for a table that contains include, so get() finds a node.
    const toml::node& pathNode = *table.get("include");
    const uint32_t line = lineOf(pathNode);
    if (const toml::node* parent = table.get("parent")) {
        if (parent->is_string())
            defaultParent = Written{parent->as_string()->get(), &file, lineOf(*parent)};
        else
            problem(file, lineOf(*parent), "parent must be an object name; got " + std::string(describe(*parent)));
    }
    if (!pathNode.is_string()) {
        incomplete_ = true;
        problem(file, line, "include must be a file path, a string; got " + std::string(describe(pathNode)));
        return;
    }
    const std::string written = pathNode.as_string()->get();
    const fs::path relative(written);
    // Joining an absolute path with / would drop the folder on its left, so such paths are refused
    // before the join.
    if (written.empty() || relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) {
        incomplete_ = true;
        problem(file, line, "include " + inQuotes(written) + " must be a path relative to this file");
        return;
    }
    // Normalising resolves the dots that inside() cannot: ui/menu.toml including
    // "../common/b.toml" gives common/b.toml.
    const fs::path target = (file.path.parent_path() / relative).lexically_normal();
    // Both the path as written and the file it opens stay inside: a link may lead out.
    const std::optional<fs::path> real = source_.realPath(target);
    // A target without a real path is judged by its written path alone; if it is missing, read()
    // then reports that it cannot be read.
    if (!inside(root_, target) || (real && !inside(realRoot_, *real))) {
        incomplete_ = true;
        problem(file, line, "include " + inQuotes(written) + " leaves the asset folder " + shownPath(root_));
        return;
    }
    // A file already open is found by the file it is, however the path to it is written
    // (a folder link back to its own folder gives every include a new path to it).
    const auto open = real ? std::find_if(stack_.begin(), stack_.end(), [&](const Open& o) { return o.real == *real; })
                           : stack_.end();
    if (open != stack_.end()) {
        incomplete_ = true;
        std::vector<std::string> chain;
        // The chain runs from the first opening of the file to this include, so b.toml including
        // a.toml again shows as "a.toml -> b.toml -> a.toml".
        for (auto it = open; it != stack_.end(); ++it) chain.push_back(shownPath(it->path));
        chain.push_back(shownPath(target));
        problem(file, line, "include cycle: " + join(chain, " -> "));
        return;
    }
    // stack_ holds the files open now, not all files read, so includes side by side do not add to
    // the depth.
    if (stack_.size() >= SceneFileLimits::kIncludeDepth) {
        incomplete_ = true;
        problem(file, line,
                "includes nest at most " + std::to_string(SceneFileLimits::kIncludeDepth) +
                    " files deep, the scene's own among them; this one goes deeper");
        return;
    }
    read(target, nullptr, false, defaultParent, &file, line);
}

}  // namespace wr::scene_file

namespace wr {

// One object without state serves all callers; it is made on the first call and lasts as long as
// the program.
const SceneFiles& SceneFiles::disk() {
    static const scene_file::DiskFiles files;
    return files;
}

}  // namespace wr
