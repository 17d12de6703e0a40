/*
 * Turns a TOML scene file, together with the files it includes, into a Scene, or into a list of
 * problems written as "path:line: text". Reading comes first: each file is parsed and its
 * [[object]] tables are put in one flat list, with an include expanded where it stands. The
 * objects are then created in list order, so a parent has to come before its children, while
 * component fields and button bindings are queued and resolved once the whole tree stands.
 * Problems are collected rather than thrown, and the scene is handed out only when there are none.
 * Queued items point into the parsed documents, which therefore live as long as the load.
 */
#include "platform/scene_loader.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string_view>

#include "platform/animator.h"
#include "platform/component.h"
#include "platform/object.h"

namespace wr {

namespace fs = std::filesystem;

namespace {

// Paths in problems: relative to the current directory when the file lies inside it, so
// that an editor or a terminal can jump to them.
std::string shownPath(const fs::path& file) {
    // With /game as the current directory, /game/assets/a.toml is shown as "assets/a.toml". For
    // /other/a.toml the relative form would start with "..", so the absolute path is shown
    // instead. An empty relative path means that the two share no root, as with different drives.
    std::error_code ec;
    const fs::path absolute = fs::absolute(file, ec).lexically_normal();
    const fs::path here = fs::current_path(ec);
    if (!ec) {
        const fs::path relative = absolute.lexically_relative(here);
        if (!relative.empty() && *relative.begin() != "..") return relative.generic_string();
    }
    return absolute.generic_string();
}

// The one form in which paths are compared here: the root check and the include cycle check work
// on path text, so "a/../b" and "b" have to become equal first.
fs::path normalAbsolute(const fs::path& file) {
    std::error_code ec;
    return fs::absolute(file, ec).lexically_normal();
}

// Both paths must already be absolute and normal, since this compares components without asking
// the disk. For the folder /g/assets, /g/assets/scenes/x gives "scenes/x" and is inside, /g/x
// gives "../x" and is not, and the folder itself gives "." and does not count either.
bool inside(const fs::path& folder, const fs::path& file) {
    const fs::path relative = file.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

// The phrases carry their article because they are placed straight after "got " in the problem
// texts.
const char* describe(const toml::node& n) {
    switch (n.type()) {
        case toml::node_type::string: return "a string";
        case toml::node_type::integer: return "an integer";
        case toml::node_type::floating_point: return "a float";
        case toml::node_type::boolean: return "a bool";
        case toml::node_type::array: return "an array";
        case toml::node_type::table: return "a table";
        default: return "a date or time";
    }
}

// Numbers as the layout and the clips use them: inf and nan are not among them.
std::optional<double> number(const toml::node& n) {
    // Integers pass as well, so that 24 and 24.0 mean the same wherever a number is wanted.
    if (auto i = n.as_integer()) return static_cast<double>(i->get());
    // TOML has inf and nan as ordinary floats. Turning them away here gives the callers the same
    // empty result as for a string, so one check covers both.
    if (auto f = n.as_floating_point(); f && std::isfinite(f->get())) return f->get();
    return std::nullopt;
}

// Goes by the first letter alone and knows only the lower-case vowels; an empty noun gets "a ".
std::string withArticle(std::string_view noun) {
    const bool vowel = !noun.empty() && std::string_view("aeiou").find(noun.front()) != std::string_view::npos;
    return (vowel ? "an " : "a ") + std::string(noun);
}

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out += separator;
        out += p;
    }
    return out;
}

// A name in a scene file that points at an object: a plain name, or the names of its
// nearest parents and its own joined by "/" ("Left/Lamp").
std::vector<std::string> splitPath(std::string_view ref) {
    // "Left/Lamp" becomes {"Left", "Lamp"}. The loop stores a segment before it looks for the end,
    // so the result has at least one, even for an empty name, and callers may use back() without a
    // check.
    std::vector<std::string> segments;
    size_t start = 0;
    while (true) {
        const size_t slash = ref.find('/', start);
        segments.emplace_back(
            ref.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return segments;
}

// The line of the first byte outside ASCII that stands outside a string or a comment, or
// 0 if there is none. TOML allows such characters only there, and toml++ 3.3 runs into
// __builtin_unreachable on some of them elsewhere (the kana among them: "[し]"), so a file
// with one is refused before the parser sees it.
uint32_t nonAsciiOutsideStrings(std::string_view text) {
    // The scan keeps just enough state to know whether a byte lies in a string or a comment. It
    // does not check the syntax; a malformed file passes through to the parser, which words the
    // problem better.
    enum class In { Plain, Comment, Basic, Literal, MultiBasic, MultiLiteral } in = In::Plain;
    // The length of the run of quotes starting at i, which tells a single delimiter from a triple
    // one and shows how long a closing run is.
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
            // A comment and a one-line string end with their line even when the closing quote is
            // absent, so one stray quote does not hide the rest of the file from the scan.
            // Multi-line strings carry on.
            if (in == In::Comment || in == In::Basic || in == In::Literal) in = In::Plain;
            continue;
        }
        switch (in) {
            case In::Plain:
                // The cast matters because char may be signed, and then bytes from 0x80 up would
                // compare as negative.
                if (static_cast<unsigned char>(c) >= 0x80) return line;
                if (c == '#') in = In::Comment;
                if (c == '"' || c == '\'') {
                    // An empty string, written as two quotes, is a run of 2 and so not a
                    // multi-line opening: the first quote enters Basic and the second leaves it
                    // again.
                    const bool multi = quotesAt(i, c) >= 3;
                    in = c == '"' ? (multi ? In::MultiBasic : In::Basic) : (multi ? In::MultiLiteral : In::Literal);
                    // Two of the three quotes are skipped here and the loop's own step passes the
                    // third.
                    if (multi) i += 2;
                }
                break;
            case In::Comment: break;
            case In::Basic:
            case In::MultiBasic:
                if (c == '\\' && i + 1 < text.size() && text[i + 1] != '\n') ++i;
                else if (c == '"' && (in == In::Basic || quotesAt(i, c) >= 3)) {
                    // A multi-line string may end in up to two quotes of its own before the three
                    // that close it, so a closing run is taken as at most 5. For a run of 4, i
                    // moves on by 3 and the loop adds the last step.
                    if (in == In::MultiBasic) i += std::min<size_t>(quotesAt(i, c), 5) - 1;
                    in = In::Plain;
                }
                break;
            // Literal strings know no escapes, so a backslash before the quote does not keep it
            // from closing.
            case In::Literal:
            case In::MultiLiteral:
                if (c == '\'' && (in == In::Literal || quotesAt(i, c) >= 3)) {
                    if (in == In::MultiLiteral) i += std::min<size_t>(quotesAt(i, c), 5) - 1;
                    in = In::Plain;
                }
                break;
        }
    }
    return 0;
}

// --- What one load works on -------------------------------------------------------------

struct SourceFile {
    fs::path path;  // absolute, normal
    std::string shown;
    // The index of this file in files_. Problems store it and are sorted by it, so files come in
    // the order in which they were first reached.
    size_t order = 0;
    // Owns the nodes that the entries point at, so it must not be replaced or moved once the
    // file's objects are listed.
    toml::table document;
};

// Here file is SourceFile::order, an index into files_, and line is at least 1, which problem()
// sees to.
struct Problem {
    size_t file;
    uint32_t line;
    std::string text;
};

// Where a name was written, for the problems about it.
struct Written {
    std::string text;
    // Points into files_. It is null only in a default Written, which stands for no name given, so
    // check the text before telling a problem with it.
    const SourceFile* file = nullptr;
    uint32_t line = 0;
};

// One [[object]] table waiting to be built. The table belongs to the document of its file; the
// entry owns only the default parent.
struct Entry {
    const toml::table* table;
    const SourceFile* file;
    std::optional<Written> defaultParent;  // from the include that brought the entry in
};

// An object field, filled once the whole tree stands.
struct PendingField {
    Component* component;
    const ComponentType* type;
    const FieldInfo* field;
    // One name for an Object, Text or Image field; as many as were written, possibly none, for an
    // ObjectList. Each keeps its own line for the problems about it.
    std::vector<Written> names;
};

// A component with bind = "by-name". The fields its table sets itself are listed in given, and the
// binding by name leaves those alone.
struct PendingByName {
    Component* component;
    const ComponentType* type;
    std::vector<std::string> given;
    const SourceFile* file;
    uint32_t line;
};

struct PendingBinding {
    Object* button;
    // An index rather than a pointer, because the button's list of bindings still grows while
    // bindings are queued and may move its elements.
    size_t index;
    const SourceFile* file;
    uint32_t line;
    // What was written in the file. The Binding stores its argument as text in either case, so 5
    // and "5" could not be told apart afterwards.
    enum class Arg { None, Int, String } arg;
    Written target;
};

// A parent name that matched one object when its child was built, kept so that checkParentsUnique
// can match it again against the finished tree.
struct ParentUse {
    Written name;
    Object* object;
};

// The state of a single load. An instance is good for one run(): the queues are not emptied
// afterwards, and the scene is moved out on success.
class Build {
public:
    Build(const Registry& registry, const AssetCatalog& assets, std::string sceneName)
        : registry_(registry),
          assets_(assets),
          sceneName_(std::move(sceneName)),
          root_(normalAbsolute(assets.root())) {}

    // The order of the phases carries the design: read() must have listed all entries before any
    // is built, since parent() looks ahead in the list, and the queues are worked off after the
    // last object exists, so fields and bindings may name objects defined further on. A given text
    // replaces the contents of the top file alone; its includes still come from disk.
    std::unique_ptr<Scene> run(const fs::path& file, const std::string* text, std::vector<std::string>& errors) {
        scene_ = std::make_unique<Scene>(sceneName_);
        read(normalAbsolute(file), text, true, std::nullopt, nullptr, 0);
        for (size_t i = 0; i < entries_.size(); ++i) object(i);
        checkParentsUnique();
        for (auto& p : fields_) resolveField(p);
        for (auto& p : byName_) resolveByName(p);
        for (auto& p : bindings_) resolveBinding(p);
        // All or nothing: a tree with a problem in it is not handed out, which is why the steps
        // before may leave half-filled parts behind once they have told a problem.
        if (problems_.empty()) return std::move(scene_);
        flush(errors);
        return nullptr;
    }

private:
    // --- Problems ---------------------------------------------------------------------------

    static uint32_t lineOf(const toml::node& n) { return n.source().begin.line; }
    // A problem about a key belongs on the key's line. A source line of 0 means that toml++ has no
    // position for it, and then the value's line serves.
    static uint32_t lineOf(const toml::key& k, const toml::node& value) {
        return k.source().begin.line ? k.source().begin.line : lineOf(value);
    }

    void problem(const SourceFile& file, uint32_t line, std::string text) {
        problems_.push_back(Problem{file.order, std::max<uint32_t>(line, 1), std::move(text)});
    }
    void problem(const Written& at, std::string text) { problem(*at.file, at.line, std::move(text)); }

    // In file order, then line order, one line each; the same problem reached twice (every
    // object of an include with a bad parent) is told once.
    void flush(std::vector<std::string>& errors) {
        // The sort has to be stable so that several problems on one line stay in the order in
        // which they were found.
        std::stable_sort(problems_.begin(), problems_.end(), [](const Problem& a, const Problem& b) {
            return a.file != b.file ? a.file < b.file : a.line < b.line;
        });
        std::vector<std::string> lines;
        for (const auto& p : problems_) {
            std::string text;
            // Names come from TOML strings and may hold newlines. Writing those as \n keeps one
            // problem on one line of output.
            for (char c : p.text)
                text += c == '\n' ? std::string("\\n") : c == '\t' ? std::string(" ") : std::string(1, c);
            std::string line = files_[p.file].shown + ":" + std::to_string(p.line) + ": " + text;
            // Compares the finished line, path and line number included, so the same text at
            // another place is still told.
            if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(std::move(line));
        }
        errors.insert(errors.end(), lines.begin(), lines.end());
    }

    // Tells each key outside the known ones and goes on, so the caller still reads the keys it
    // does know and one misspelling does not hide other problems.
    void unknownKeys(const SourceFile& file, const toml::table& table, std::initializer_list<std::string_view> known,
                     std::string_view where) {
        for (auto&& [key, value] : table) {
            if (std::find(known.begin(), known.end(), key.str()) != known.end()) continue;
            std::vector<std::string> names(known.begin(), known.end());
            problem(file, lineOf(key, value),
                    "unknown key " + inQuotes(key.str()) + " in " + std::string(where) +
                        " (known: " + join(names, ", ") + ")");
        }
    }

    // --- Files and includes -------------------------------------------------------------------

    void read(const fs::path& path, const std::string* text, bool isScene, const std::optional<Written>& defaultParent,
              const SourceFile* includer, uint32_t includeLine) {
        // A nested read() adds to files_ while this reference is in use. That works because a
        // deque keeps references to its elements when it grows at the end; a vector would not.
        SourceFile& file = files_.emplace_back();
        file.path = path;
        file.shown = shownPath(path);
        file.order = files_.size() - 1;
        std::string contents;
        if (text) {
            contents = *text;
        } else {
            // A folder opens like a file and reads as an empty one.
            std::error_code ec;
            // Binary mode hands the bytes over as they are, without newline translation.
            std::ifstream in(path, std::ios::binary);
            if (!in || fs::is_directory(path, ec)) {
                // From here on a name that is not found may simply be in this file, so the "no
                // object" problems are held back.
                incomplete_ = true;
                // A file that cannot be read has no lines of its own worth pointing at, so an
                // include is told at the line that asks for it.
                if (includer)
                    problem(*includer, includeLine, "cannot read the included file " + file.shown);
                else
                    problem(file, 1, isScene ? "cannot read the scene file" : "cannot read the file");
                return;
            }
            std::ostringstream all;
            all << in.rdbuf();
            contents = all.str();
        }
        // Must come before the parse, since its purpose is to keep such text away from the parser.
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

        // Marks the file as being read, for the cycle check in include(). The early returns all
        // stand before this line, so the push and the pop at the end stay paired.
        stack_.push_back(path);
        for (auto&& [key, value] : file.document) {
            if (key.str() == "object") continue;
            // Only the top file may carry a scene name; in an included file the key falls through
            // to the unknown keys below. The name can confirm the one the scene is loaded under
            // but not change it.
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
                problem(
                    file, lineOf(*objects),
                    "object must be a list of tables, each written [[object]]; got " + std::string(describe(*objects)));
            } else {
                for (const toml::node& element : *list) {
                    const toml::table* table = element.as_table();
                    if (!table) {
                        incomplete_ = true;
                        problem(file, lineOf(element),
                                "each object must be a table; got " + std::string(describe(element)));
                    } else if (table->contains("include")) {
                        // The included file is read at this point, so its objects take the place
                        // of the include. A file with x, an include of p and q, then y gives the
                        // order x, p, q, y, and y may use p as its parent.
                        include(file, *table, defaultParent);
                    } else {
                        // The entry keeps pointers to the table and the file, both of which stay
                        // where they are until the Build ends.
                        entries_.push_back(Entry{table, &file, defaultParent});
                    }
                }
            }
        }
        // Once off the stack, a file may be included again. Two includes of one file side by side
        // are allowed, each giving its own objects; only a file that reaches itself is refused.
        stack_.pop_back();
    }

    // Checks an include and hands it to read(). The default parent comes by value: it starts as
    // the one from the outer include, and a parent written here replaces it for this file and
    // those below it.
    void include(const SourceFile& file, const toml::table& table, std::optional<Written> defaultParent) {
        for (auto&& [key, value] : table) {
            if (key.str() == "include" || key.str() == "parent") continue;
            problem(
                file, lineOf(key, value),
                "an include takes only include and parent; " + inQuotes(key.str()) + " belongs in the included file");
        }
        // The caller has checked that the key is there, so the pointer is not null.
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
        // The checks for a root name and a root directory catch Windows forms such as "C:x" and
        // "\x", which are not absolute but would still not count from this file's folder.
        if (written.empty() || relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) {
            incomplete_ = true;
            problem(file, line, "include " + inQuotes(written) + " must be a path relative to this file");
            return;
        }
        // Relative to the folder of the including file, not to the asset root. From
        // scenes/room.toml, "../parts/lamp.toml" leads to parts/lamp.toml. Folding the ".." away
        // first is what lets inside() judge where the path really ends up.
        const fs::path target = (file.path.parent_path() / relative).lexically_normal();
        if (!inside(root_, target)) {
            incomplete_ = true;
            problem(file, line, "include " + inQuotes(written) + " leaves the asset folder " + shownPath(root_));
            return;
        }
        // Without this a file that includes itself, directly or through others, would recurse
        // without end. The comparison relies on both sides being absolute and normal.
        if (std::find(stack_.begin(), stack_.end(), target) != stack_.end()) {
            incomplete_ = true;
            std::vector<std::string> chain;
            // Starts at the first visit of the target, not at the scene file. With the stack s, a,
            // b and a target of a, the text reads "a -> b -> a".
            for (auto it = std::find(stack_.begin(), stack_.end(), target); it != stack_.end(); ++it)
                chain.push_back(shownPath(*it));
            chain.push_back(shownPath(target));
            problem(file, line, "include cycle: " + join(chain, " -> "));
            return;
        }
        read(target, nullptr, false, defaultParent, &file, line);
    }

    // --- Names of objects -------------------------------------------------------------------------

    // Every object of the tree built so far that REF names.
    std::vector<Object*> match(std::string_view ref) const {
        std::vector<Object*> found;
        // The last segment picks the candidates by their own name, and the segments before it are
        // then compared with the parents, going upwards.
        const auto segments = splitPath(ref);
        for (Object* candidate : scene_->all(segments.back())) {
            const Object* o = candidate;
            bool fits = true;
            // For "Left/Lamp" there is one round, with i at 0, which asks whether the candidate's
            // parent is "Left". A plain name has no round at all, so every object of that name
            // fits. The path need not begin at the top of the tree.
            for (size_t i = segments.size() - 1; i-- > 0;) {
                o = o->parent();
                if (!o || !o->parent() || o->name() != segments[i]) {  // the root has no name to match
                    fits = false;
                    break;
                }
            }
            if (fits) found.push_back(candidate);
        }
        return found;
    }

    // Refuses "", "/Lamp", "Lamp/" and "Left//Lamp", so the names that go on to match() have no
    // empty segment.
    bool wellFormed(const Written& ref, std::string_view role) {
        const bool ok = !ref.text.empty() && ref.text.front() != '/' && ref.text.back() != '/' &&
                        ref.text.find("//") == std::string::npos;
        if (!ok) problem(ref, std::string(role) + ": " + inQuotes(ref.text) + " is not an object name or path");
        return ok;
    }

    static std::string paths(const std::vector<Object*>& objects) {
        std::vector<std::string> out;
        for (Object* o : objects) out.push_back(o->path());
        return join(out, ", ");
    }

    // One object by REF, or null with the problem told (a missing one not told while
    // some file could not be read: it may well be in there).
    Object* one(const Written& ref, std::string_view role) {
        if (!wellFormed(ref, role)) return nullptr;
        const auto found = match(ref.text);
        if (found.size() == 1) return found.front();
        if (found.empty()) {
            // With a file unread the null is returned without a word. The load fails anyway,
            // because whatever set incomplete_ has told a problem of its own.
            if (!incomplete_) problem(ref, std::string(role) + ": no object " + inQuotes(ref.text));
        } else {
            // Told even when a file could not be read: what is in there could add further matches
            // but not take any away.
            problem(ref, std::string(role) + ": " + inQuotes(ref.text) + " names " + std::to_string(found.size()) +
                             " objects (" + paths(found) + "); write a path with its parent's name");
        }
        return nullptr;
    }

    // --- Objects --------------------------------------------------------------------------------

    void object(size_t index) {
        // Builds one entry. Problems do not stop it, so the object exists even with a bad key or
        // an unusable name, and the names that point at it do not bring up problems of their own.
        const Entry& entry = entries_[index];
        const toml::table& t = *entry.table;
        const SourceFile& file = *entry.file;
        unknownKeys(file, t,
                    {"name", "parent", "shown", "rect", "tallRect", "image", "text", "taps", "clip", "sound", "on_tap",
                     "component", "animator"},
                    "an object");

        std::string name;
        if (const toml::node* n = t.get("name")) {
            if (!n->is_string())
                problem(file, lineOf(*n), "name must be a string; got " + std::string(describe(*n)));
            else
                name = n->as_string()->get();
            if (n->is_string() && name.empty()) problem(file, lineOf(*n), "name must not be empty");
            if (name.find('/') != std::string::npos)
                problem(file, lineOf(*n), "name " + inQuotes(name) + " must not hold \"/\", which separates a path");
        } else {
            problem(file, lineOf(t), "an object needs a name");
        }

        // The this-> is needed because the new variable already hides the method of the same name.
        // Null means that no parent was named or that its problem has been told; the object is
        // created in both cases.
        Object* parent = this->parent(index, name);
        Object& o = scene_->create(name, parent);

        // A flag that is absent or of the wrong type leaves the object's own default in place.
        if (auto v = flag(file, t, "shown")) o.setShown(*v);
        if (auto v = flag(file, t, "clip")) o.setClipsChildren(*v);
        if (auto v = flag(file, t, "sound")) o.setSoundSource(*v);
        // Must run before tallRect, which takes its defaults from the finished rect.
        if (const toml::node* n = t.get("rect")) rect(file, *n, o.rect());
        if (const toml::node* n = t.get("tallRect")) tallRect(file, *n, o);
        // The part is created before its table is read, so an image with a faulty table still
        // counts as an image when a component field or the animator asks for one. The text works
        // the same way.
        if (const toml::node* n = t.get("image")) image(file, *n, o.image().emplace());
        if (const toml::node* n = t.get("text")) text(file, *n, o.text().emplace());
        // Must come before taps, whose default depends on whether the object has a button.
        if (const toml::node* n = t.get("on_tap")) onTap(file, *n, o);
        // Buttons stop taps by default; a panel says so itself.
        if (auto v = flag(file, t, "taps"))
            o.setTakesTaps(*v);
        else
            o.setTakesTaps(o.button().has_value());
        // Components go before the animator, since its events are checked against the operations
        // of the components on this object.
        if (const toml::node* n = t.get("component")) components(file, *n, o);
        if (const toml::node* n = t.get("animator")) animator(file, *n, o);
    }

    // Nothing means absent or, with the problem told, not a bool. For taps both lead to the
    // default.
    std::optional<bool> flag(const SourceFile& file, const toml::table& t, std::string_view key) {
        const toml::node* n = t.get(key);
        if (!n) return std::nullopt;
        if (!n->is_boolean()) {
            problem(file, lineOf(*n), std::string(key) + " must be true or false; got " + describe(*n));
            return std::nullopt;
        }
        return n->as_boolean()->get();
    }

    Object* parent(size_t index, const std::string& name) {
        const Entry& entry = entries_[index];
        // Starts from the parent given by the include; the object's own parent key replaces it
        // below. Inside an included file, then, an object without a parent key hangs under the
        // include's parent.
        std::optional<Written> ref = entry.defaultParent;
        if (const toml::node* n = entry.table->get("parent")) {
            if (!n->is_string()) {
                problem(*entry.file, lineOf(*n),
                        "parent must be an object name or path; got " + std::string(describe(*n)));
                return nullptr;
            }
            ref = Written{n->as_string()->get(), entry.file, lineOf(*n)};
        }
        if (!ref || !wellFormed(*ref, "parent")) return nullptr;
        // Only objects built so far can match, and that is what makes the order of the entries
        // count. When several match, one() tells the ambiguity and returns null.
        if (!match(ref->text).empty()) {
            Object* found = one(*ref, "parent");
            if (found) parentUses_.push_back(ParentUse{*ref, found});
            return found;
        }
        // Not built yet: say whether it comes further on, which is the usual slip.
        const std::string wanted = splitPath(ref->text).back();
        // Compares the last segment alone, because the entries ahead have no place in the tree
        // yet. For "Left/Lamp", a later object called "Lamp" is enough to suggest that the order
        // is at fault.
        for (size_t later = index + 1; later < entries_.size(); ++later) {
            if (nameOf(entries_[later]) != wanted) continue;
            const Entry& there = entries_[later];
            problem(*ref, "parent " + inQuotes(ref->text) + " is defined further on, at " + there.file->shown + ":" +
                              std::to_string(lineOf(*there.table)) + "; define a parent before its children");
            return nullptr;
        }
        // Reached when nothing built so far and nothing ahead has the name. An object that came
        // with an include's default parent gets the plain "no object" problem instead, told by
        // one(), which finds nothing here either.
        if (wanted == name && !entry.defaultParent)
            problem(*ref, "an object cannot be its own parent");
        else
            one(*ref, "parent");
        return nullptr;
    }

    // Reads the raw table, as the entry has no object yet. A name that is absent or not a string
    // gives "", which matches no wanted parent because wellFormed() has ruled out empty segments.
    static std::string nameOf(const Entry& entry) {
        const toml::node* n = entry.table->get("name");
        return n && n->is_string() ? n->as_string()->get() : std::string{};
    }

    // A parent named by a name that a later object takes as well is as ambiguous for the
    // reader as for us, even though the later one did not exist yet.
    void checkParentsUnique() {
        for (const auto& use : parentUses_) {
            // The same search as at build time, now over the whole tree. If a child names "Panel"
            // after the first Panel and a second one follows later, the first search found 1 and
            // this one finds 2. The match from build time still counts, so the set can have grown
            // but not shrunk.
            const auto found = match(use.name.text);
            if (found.size() > 1)
                problem(use.name, "parent: " + inQuotes(use.name.text) + " names " + std::to_string(found.size()) +
                                      " objects (" + paths(found) + "); write a path with its parent's name");
        }
    }

    // --- Parts --------------------------------------------------------------------------------

    // COUNT numbers (between MIN and MAX of them), or nothing with the problem told.
    std::optional<std::vector<float>> numbers(const SourceFile& file, const toml::node& n, const std::string& what,
                                              size_t min, size_t max) {
        const toml::array* list = n.as_array();
        // Reads "2" for a fixed count and "3 or 4" or "2 or 3" for a range. The callers use ranges
        // of two neighbouring counts, which is what the wording fits.
        std::string wanted = min == max ? std::to_string(min) : std::to_string(min) + " or " + std::to_string(max);
        if (!list || list->size() < min || list->size() > max) {
            problem(file, lineOf(n),
                    what + " must be " + wanted + " numbers, as [" + (min == 2 ? "x, y" : "r, g, b, a") + "]; got " +
                        (list ? std::to_string(list->size()) + " values" : describe(n)));
            return std::nullopt;
        }
        std::vector<float> out;
        for (const toml::node& element : *list) {
            auto v = number(element);
            if (!v) {
                problem(file, lineOf(element), what + " must hold numbers; got " + describe(element));
                // One bad element drops the whole list, so callers get either a full set of
                // numbers or none.
                return std::nullopt;
            }
            out.push_back(static_cast<float>(*v));
        }
        return out;
    }

    std::optional<Vec2> vec2(const SourceFile& file, const toml::node& n, const std::string& what) {
        auto v = numbers(file, n, what, 2, 2);
        if (!v) return std::nullopt;
        return Vec2{(*v)[0], (*v)[1]};
    }

    // Three components make an opaque colour, with the alpha filled in as 1: [1, 0.5, 0] becomes
    // {1, 0.5, 0, 1}. A colour written on the scale to 255 is refused by the range check as soon
    // as one component is above 1.
    std::optional<Color> color(const SourceFile& file, const toml::node& n, const std::string& what) {
        auto v = numbers(file, n, what, 3, 4);
        if (!v) return std::nullopt;
        for (float c : *v) {
            if (c < 0 || c > 1) {
                problem(file, lineOf(n), what + " components run from 0 to 1 (not 0 to 255)");
                return std::nullopt;
            }
        }
        return Color{(*v)[0], (*v)[1], (*v)[2], v->size() == 4 ? (*v)[3] : 1.f};
    }

    // Serves both rect and tallRect; the key sets the wording of the problems and which keys are
    // known. What is absent or faulty leaves the field of r as it came in, and tallRect relies on
    // this to inherit the object's own rect.
    void rect(const SourceFile& file, const toml::node& n, RectPart& r, const std::string& key = "rect") {
        if (n.is_string() && key == "rect") {
            if (n.as_string()->get() == "stretch") {
                // The short form sets the anchors and the size only; the pivot and the position
                // keep the values r came with.
                r.anchorMin = {0, 0};
                r.anchorMax = {1, 1};
                r.size = {0, 0};
            } else {
                problem(file, lineOf(n), "rect must be a table or \"stretch\"; got " + inQuotes(n.as_string()->get()));
            }
            return;
        }
        const toml::table* t = n.as_table();
        if (!t) {
            problem(file, lineOf(n), "rect must be a table or \"stretch\"; got " + std::string(describe(n)));
            return;
        }
        // The two lists differ in minHeight, which tallRect() reads itself. It is known here just
        // so that it is not told as an unknown key.
        if (key == "rect")
            unknownKeys(file, *t, {"anchorMin", "anchorMax", "pivot", "pos", "size"}, key);
        else
            unknownKeys(file, *t, {"minHeight", "anchorMin", "anchorMax", "pivot", "pos", "size"}, key);
        if (const toml::node* v = t->get("anchorMin"))
            if (auto p = vec2(file, *v, key + ".anchorMin")) r.anchorMin = *p;
        if (const toml::node* v = t->get("anchorMax"))
            if (auto p = vec2(file, *v, key + ".anchorMax")) r.anchorMax = *p;
        if (const toml::node* v = t->get("pivot"))
            if (auto p = vec2(file, *v, key + ".pivot")) r.pivot = *p;
        if (const toml::node* v = t->get("size"))
            if (auto p = vec2(file, *v, key + ".size")) r.size = *p;
        if (const toml::node* v = t->get("pos")) {
            // A position of two numbers sets z to 0 rather than keeping the earlier one, so a
            // tallRect that overrides pos as [10, 20] does not inherit the z of the object's rect.
            if (auto p = numbers(file, *v, key + ".pos", 2, 3))
                r.position = Vec3{(*p)[0], (*p)[1], p->size() == 3 ? (*p)[2] : 0.f};
        }
    }

    // The layout for a tall parent: the keys of a rect, each defaulting to the object's own
    // rect, and the parent's height from which it applies.
    void tallRect(const SourceFile& file, const toml::node& n, Object& o) {
        const toml::table* t = n.as_table();
        if (!t) {
            problem(file, lineOf(n), "tallRect must be a table; got " + std::string(describe(n)));
            return;
        }
        // Begins as a copy of the object's rect, so the table needs to name just what differs.
        TallRectPart tall{0, o.rect()};
        const toml::node* height = t->get("minHeight");
        const auto value = height ? number(*height) : std::nullopt;
        if (!height) {
            problem(file, lineOf(n), "tallRect needs minHeight, the parent's height in layout units from which it applies");
        } else if (!value) {
            problem(file, lineOf(*height), "tallRect.minHeight must be a number; got " + std::string(describe(*height)));
        } else if (*value <= 0) {
            problem(file, lineOf(*height), "tallRect.minHeight must be above 0");
        } else {
            tall.minHeight = static_cast<float>(*value);
        }
        // Runs even when minHeight is faulty, so that problems in the other keys come out in the
        // same load.
        rect(file, *t, tall.rect, "tallRect");
        // The part is set only with a usable minHeight, so the 0 it starts with does not reach the
        // object.
        if (height && value && *value > 0) o.tallRect() = tall;
    }

    // A sprite or sound by resource name: the file name without extension, not a path.
    bool resource(const SourceFile& file, uint32_t line, const std::string& name, bool sprite,
                  const std::string& what) {
        // "icons/lamp" and "icons\lamp" are both refused before the catalog is asked, which gives
        // a clearer problem than a plain "not found". Any ".." in the name is refused too,
        // wherever it stands.
        if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
            name.find("..") != std::string::npos) {
            problem(file, line,
                    what + " " + inQuotes(name) + " is a path; name the resource by its file name without extension");
            return false;
        }
        const bool found = sprite ? assets_.hasSprite(name) : assets_.hasSound(name);
        if (!found) {
            problem(file, line,
                    what + ": no " + (sprite ? "sprite " : "sound ") + inQuotes(name) + " under " +
                        shownPath(root_ / (sprite ? "sprites" : "sounds")));
            return false;
        }
        return true;
    }

    void image(const SourceFile& file, const toml::node& n, ImagePart& part) {
        const toml::table* t = n.as_table();
        if (!t) {
            problem(file, lineOf(n), "image must be a table; got " + std::string(describe(n)));
            return;
        }
        // Each key below stands alone: a faulty one is told and leaves its field at the default,
        // while the others are still taken over.
        unknownKeys(file, *t, {"sprite", "tint", "preserveAspect"}, "image");
        if (const toml::node* v = t->get("sprite")) {
            if (!v->is_string())
                problem(file, lineOf(*v), "image.sprite must be a sprite name; got " + std::string(describe(*v)));
            else if (resource(file, lineOf(*v), v->as_string()->get(), true, "image.sprite"))
                part.sprite = Sprite{v->as_string()->get()};
        }
        if (const toml::node* v = t->get("tint"))
            if (auto c = color(file, *v, "image.tint")) part.tint = *c;
        if (const toml::node* v = t->get("preserveAspect")) {
            if (!v->is_boolean())
                problem(file, lineOf(*v),
                        "image.preserveAspect must be true or false; got " + std::string(describe(*v)));
            else
                part.preserveAspect = v->as_boolean()->get();
        }
    }

    void text(const SourceFile& file, const toml::node& n, TextPart& part) {
        const toml::table* t = n.as_table();
        if (!t) {
            problem(file, lineOf(n), "text must be a table; got " + std::string(describe(n)));
            return;
        }
        unknownKeys(file, *t, {"value", "size", "color", "align", "bold"}, "text");
        if (const toml::node* v = t->get("value")) {
            if (!v->is_string())
                problem(file, lineOf(*v), "text.value must be a string; got " + std::string(describe(*v)));
            else
                part.value = v->as_string()->get();
        }
        if (const toml::node* v = t->get("size")) {
            auto s = number(*v);
            // 0 and negative sizes are refused along with values that are not numbers.
            if (!s || *s <= 0)
                problem(file, lineOf(*v), "text.size must be a positive number");
            else
                part.size = static_cast<float>(*s);
        }
        if (const toml::node* v = t->get("color"))
            if (auto c = color(file, *v, "text.color")) part.color = *c;
        if (const toml::node* v = t->get("align")) {
            // A value that is not a string becomes "", which fits none of the three words and so
            // ends in the same problem.
            const std::string a = v->is_string() ? v->as_string()->get() : std::string{};
            if (a == "left")
                part.align = Align::Left;
            else if (a == "center")
                part.align = Align::Center;
            else if (a == "right")
                part.align = Align::Right;
            else
                problem(file, lineOf(*v), "text.align must be \"left\", \"center\" or \"right\"");
        }
        if (const toml::node* v = t->get("bold")) {
            if (!v->is_boolean())
                problem(file, lineOf(*v), "text.bold must be true or false; got " + std::string(describe(*v)));
            else
                part.bold = v->as_boolean()->get();
        }
    }

    void onTap(const SourceFile& file, const toml::node& n, Object& o) {
        const toml::array* list = n.as_array();
        if (!list) {
            problem(file, lineOf(n),
                    "on_tap must be a list of bindings, [{ type = ..., op = ... }]; got " + std::string(describe(n)));
            return;
        }
        // The button is made before any binding is read. An empty on_tap list therefore gives a
        // button without bindings, which by default still takes taps.
        auto& button = o.button().emplace();
        for (const toml::node& element : *list) {
            const toml::table* t = element.as_table();
            if (!t) {
                problem(file, lineOf(element),
                        "a binding must be a table { type = ..., op = ... }; got " + std::string(describe(element)));
                continue;
            }
            unknownKeys(file, *t, {"type", "op", "arg", "target"}, "a binding");
            Binding b;
            // The index is a placeholder until the binding is known to be usable and its position
            // in the list is fixed.
            PendingBinding pending{&o, 0, &file, lineOf(element), PendingBinding::Arg::None, {}};
            // A flag rather than an early continue, so that one pass tells everything that is
            // wrong with a binding.
            bool usable = true;
            // Both keys are required strings handled alike; the pairs join each key to the field
            // it fills.
            for (auto [key, into] : {std::pair{"type", &b.type}, std::pair{"op", &b.operation}}) {
                const toml::node* v = t->get(key);
                if (!v || !v->is_string()) {
                    problem(file, v ? lineOf(*v) : lineOf(element),
                            std::string("a binding needs ") + key + ", a string");
                    usable = false;
                } else {
                    *into = v->as_string()->get();
                }
            }
            if (const toml::node* v = t->get("arg")) {
                if (auto i = v->as_integer()) {
                    // The argument is kept as text whatever its kind. The kind goes into
                    // pending.arg, to be compared with what the operation takes.
                    b.argument = std::to_string(i->get());
                    pending.arg = PendingBinding::Arg::Int;
                    // TOML integers have 64 bits and operations take 32, so 2147483648 is refused
                    // where 2147483647 passes.
                    if (i->get() < std::numeric_limits<int32_t>::min() ||
                        i->get() > std::numeric_limits<int32_t>::max()) {
                        problem(file, lineOf(*v), "arg " + b.argument + " does not fit a 32-bit integer");
                        usable = false;
                    }
                } else if (auto s = v->as_string()) {
                    b.argument = s->get();
                    pending.arg = PendingBinding::Arg::String;
                } else {
                    problem(file, lineOf(*v), "arg must be an integer or a string; got " + std::string(describe(*v)));
                    usable = false;
                }
            }
            if (const toml::node* v = t->get("target")) {
                if (!v->is_string()) {
                    problem(file, lineOf(*v), "target must be an object name; got " + std::string(describe(*v)));
                    usable = false;
                } else {
                    b.target = v->as_string()->get();
                    pending.target = Written{b.target, &file, lineOf(*v)};
                }
            }
            if (!usable) continue;
            // Taken before the push, so it is the position the binding is about to get. If the
            // first of two bindings was refused, the second gets index 0.
            pending.index = button.bindings.size();
            button.bindings.push_back(std::move(b));
            bindings_.push_back(pending);
        }
    }

    // --- Components ---------------------------------------------------------------------------------

    void components(const SourceFile& file, const toml::node& n, Object& o) {
        const toml::array* list = n.as_array();
        if (!list) {
            problem(file, lineOf(n),
                    "component must be a list of tables, each written [[object.component]]; got " +
                        std::string(describe(n)));
            return;
        }
        for (const toml::node& element : *list) {
            const toml::table* t = element.as_table();
            if (!t) {
                problem(file, lineOf(element), "a component must be a table; got " + std::string(describe(element)));
                continue;
            }
            const toml::node* typeNode = t->get("type");
            if (!typeNode || !typeNode->is_string()) {
                problem(file, typeNode ? lineOf(*typeNode) : lineOf(element), "a component needs type, a string");
                continue;
            }
            const std::string typeName = typeNode->as_string()->get();
            const ComponentType* type = registry_.find(typeName);
            if (!type) {
                problem(file, lineOf(*typeNode), "unknown component type " + inQuotes(typeName));
                continue;
            }
            // The component is attached to the object first, which keeps it alive until the queues
            // that hold a plain pointer to it are worked off.
            auto component = type->instantiate();
            o.addComponent(component);
            std::vector<std::string> given;
            // Kept for after the loop, because the by-name binding needs the full list of given
            // fields and a table does not hand out its keys in the order they were written.
            const toml::node* bind = nullptr;
            for (auto&& [key, value] : *t) {
                if (key.str() == "type") continue;
                if (key.str() == "bind") {
                    bind = &value;
                    continue;
                }
                // Noted before the value is checked. A field whose value is refused is thus not
                // bound by name as well, which would add a second problem about the same field.
                given.emplace_back(key.str());
                field(file, *component, *type, key, value);
            }
            if (bind) {
                if (bind->is_string() && bind->as_string()->get() == "by-name")
                    byName_.push_back(PendingByName{component.get(), type, given, &file, lineOf(*bind)});
                else
                    problem(file, lineOf(*bind), "bind must be \"by-name\"");
            }
        }
    }

    void field(const SourceFile& file, Component& component, const ComponentType& type, const toml::key& key,
               const toml::node& value) {
        // The key's line, used for problems about the field as a whole; a value of the wrong kind
        // is told at its own line instead.
        const uint32_t line = lineOf(key, value);
        const std::string name = type.name + "." + std::string(key.str());
        const FieldInfo* info = type.field(key.str());
        if (!info) {
            problem(file, line, type.name + " has no field " + inQuotes(key.str()));
            return;
        }
        if (!info->bindable) {
            problem(file, line, name + " is working state of the component; scene data does not set it");
            return;
        }
        auto wrongKind = [&](const toml::node& got) {
            problem(file, lineOf(got), name + " holds " + withArticle(toString(info->kind)) + "; got " + describe(got));
        };
        // The whole list, or nothing as soon as one element is not a string. Each element keeps
        // its own line, since a list often runs over several.
        auto strings = [&]() -> std::optional<std::vector<Written>> {
            const toml::array* list = value.as_array();
            if (!list) {
                wrongKind(value);
                return std::nullopt;
            }
            std::vector<Written> out;
            for (const toml::node& element : *list) {
                if (!element.is_string()) {
                    wrongKind(element);
                    return std::nullopt;
                }
                out.push_back(Written{element.as_string()->get(), &file, lineOf(element)});
            }
            return out;
        };
        switch (info->kind) {
            case FieldKind::Object:
            case FieldKind::Text:
            case FieldKind::Image:
                if (!value.is_string()) return wrongKind(value);
                // References wait for the finished tree, as the object may come later. The
                // component is held by its object and the field info by its type, so the pointers
                // remain good until run() resolves them.
                fields_.push_back(
                    PendingField{&component, &type, info, {Written{value.as_string()->get(), &file, line}}});
                return;
            case FieldKind::ObjectList:
                if (auto names = strings()) fields_.push_back(PendingField{&component, &type, info, std::move(*names)});
                return;
            case FieldKind::StringList:
                if (auto items = strings()) {
                    // The written list replaces what the component starts with instead of adding
                    // to it, so an empty list in the file empties the field.
                    auto& list = info->in<std::vector<std::string>>(component);
                    list.clear();
                    for (auto& w : *items) list.push_back(w.text);
                }
                return;
            case FieldKind::Sprite:
            case FieldKind::Sound: {
                if (!value.is_string()) return wrongKind(value);
                const std::string resourceName = value.as_string()->get();
                const bool sprite = info->kind == FieldKind::Sprite;
                // An empty name is the scene data saying "none".
                if (!resourceName.empty() && !resource(file, line, resourceName, sprite, name)) return;
                if (sprite)
                    info->in<Sprite>(component) = Sprite{resourceName};
                else
                    info->in<SoundClip>(component) = SoundClip{resourceName};
                return;
            }
            case FieldKind::String:
                if (!value.is_string()) return wrongKind(value);
                info->in<std::string>(component) = value.as_string()->get();
                return;
            case FieldKind::Int: {
                // Only a TOML integer will do: 3.0 is refused for an Int field, whereas a Float
                // field accepts 3.
                const auto* i = value.as_integer();
                if (!i) return wrongKind(value);
                if (i->get() < std::numeric_limits<int32_t>::min() || i->get() > std::numeric_limits<int32_t>::max()) {
                    problem(file, line, name + " is a 32-bit integer; " + std::to_string(i->get()) + " does not fit");
                    return;
                }
                info->in<int32_t>(component) = static_cast<int32_t>(i->get());
                return;
            }
            case FieldKind::Float: {
                auto v = number(value);
                if (!v) return wrongKind(value);
                info->in<float>(component) = static_cast<float>(*v);
                return;
            }
            case FieldKind::Bool:
                if (!value.is_boolean()) return wrongKind(value);
                info->in<bool>(component) = value.as_boolean()->get();
                return;
            case FieldKind::Vec2:
                if (auto v = vec2(file, value, name)) info->in<Vec2>(component) = *v;
                return;
        }
    }

    // Sets an object field, or tells why the object does not fit it.
    bool assign(const PendingField& p, Object& o, const Written& at) {
        Component& c = *p.component;
        const std::string name = p.type->name + "." + p.field->name;
        // Object, Text, Image and ObjectList are the kinds that get here, so the default branch is
        // the Object case. Text and Image need an object that has such a part, and that is why
        // this waits until the objects are complete.
        switch (p.field->kind) {
            case FieldKind::Text:
                if (!o.text()) {
                    problem(at, name + " needs an object with a text; " + inQuotes(o.path()) + " has none");
                    return false;
                }
                p.field->in<TextRef>(c) = TextRef(o.shared_from_this());
                return true;
            case FieldKind::Image:
                if (!o.image()) {
                    problem(at, name + " needs an object with an image; " + inQuotes(o.path()) + " has none");
                    return false;
                }
                p.field->in<ImageRef>(c) = ImageRef(o.shared_from_this());
                return true;
            case FieldKind::ObjectList:
                // Adds to the list without clearing it; resolveField() does that once, before the
                // first name.
                p.field->in<std::vector<ObjectRef>>(c).push_back(o.shared_from_this());
                return true;
            default: p.field->in<ObjectRef>(c) = ObjectRef(o.shared_from_this()); return true;
        }
    }

    void resolveField(const PendingField& p) {
        // Empties the component's default list so that the result holds the written names in their
        // written order. A name that does not resolve has its problem told and adds nothing.
        if (p.field->kind == FieldKind::ObjectList) p.field->in<std::vector<ObjectRef>>(*p.component).clear();
        for (const Written& w : p.names)
            if (Object* o = one(w, p.type->name + "." + p.field->name)) assign(p, *o, w);
    }

    // For each open Object, Text or Image field, looks for an object with the field's own name: a
    // field named Lamp takes the one object named "Lamp". Exactly one must exist; several are told
    // at once, while the names not found are gathered for a single problem.
    void resolveByName(const PendingByName& p) {
        std::vector<std::string> missing;
        for (const FieldInfo& f : p.type->fields) {
            if (!f.bindable) continue;
            // Lists are left out, as one name cannot say which objects belong in a list, and so
            // are plain values.
            if (f.kind != FieldKind::Object && f.kind != FieldKind::Text && f.kind != FieldKind::Image) continue;
            if (std::find(p.given.begin(), p.given.end(), f.name) != p.given.end()) continue;
            const Written at{f.name, p.file, p.line};
            const auto& named = scene_->all(f.name);
            if (named.size() == 1)
                assign(PendingField{p.component, p.type, &f, {}}, *named.front(), at);
            else if (named.empty())
                missing.push_back(f.name);
            else
                problem(at, "bind = \"by-name\": " + p.type->name + "." + f.name + " finds " +
                                std::to_string(named.size()) + " objects named " + inQuotes(f.name) + " (" +
                                paths(named) + "); set it with a path");
        }
        // One line for them all: a close-up not yet written leaves dozens of names open.
        if (missing.size() == 1 && !incomplete_)
            problem(*p.file, p.line,
                    "bind = \"by-name\": " + p.type->name + "." + missing.front() + " finds no object named " +
                        inQuotes(missing.front()));
        else if (!missing.empty() && !incomplete_)
            problem(*p.file, p.line,
                    "bind = \"by-name\": " + std::to_string(missing.size()) + " fields of " + p.type->name +
                        " find no object of their name: " + join(missing, ", "));
    }

    // --- Button bindings --------------------------------------------------------------------------

    // Resolved here rather than by Scene::resolveBindings so that each problem can name
    // the line of its binding; the rules are the engine's.
    void resolveBinding(const PendingBinding& p) {
        // Found again through the index, now that the button's list has its final size.
        Binding& b = p.button->button()->bindings[p.index];
        const Written at{"", p.file, p.line};
        // Type, then operation, then argument, then target. The first two end the work when they
        // fail, since the later checks depend on them.
        const ComponentType* type = registry_.find(b.type);
        if (!type) {
            problem(at, "unknown component type " + inQuotes(b.type));
            return;
        }
        const OperationInfo* op = type->operation(b.operation);
        if (!op) {
            std::vector<std::string> names;
            for (const auto& o : type->operations) names.push_back(o.name);
            problem(at, b.type + " has no operation " + inQuotes(b.operation) +
                            (names.empty() ? std::string(" (it has none)") : " (it has " + join(names, ", ") + ")"));
            return;
        }
        const std::string call = b.type + "." + b.operation;
        using Arg = PendingBinding::Arg;
        const char* given = p.arg == Arg::None ? "none" : p.arg == Arg::Int ? "an integer" : "a string";
        bool argOk = true;
        // An operation that takes an object is written with that object's name, so both String and
        // Object expect a string in the file.
        switch (op->arg) {
            case ArgKind::None: argOk = p.arg == Arg::None; break;
            case ArgKind::Int: argOk = p.arg == Arg::Int; break;
            case ArgKind::String:
            case ArgKind::Object: argOk = p.arg == Arg::String; break;
        }
        // An argument of the wrong kind does not return, so that a problem with the target is told
        // in the same load.
        if (!argOk) {
            problem(at, call + " takes " + toString(op->arg) + "; the binding's arg is " + given);
        } else if (op->arg == ArgKind::Object) {
            // The engine finds this object by name when the button is tapped.
            const auto& named = scene_->all(b.argument);
            if (named.size() > 1)
                problem(at, call + " names object " + inQuotes(b.argument) + ", and " + std::to_string(named.size()) +
                                " objects have that name (" + paths(named) + ")");
            else if (named.empty() && !incomplete_)
                problem(at, call + " names object " + inQuotes(b.argument) + ", and no object has that name" +
                                (b.argument.find('/') != std::string::npos ? " (give a plain name, not a path)" : ""));
        }

        // The first component of the binding's type on one object, or null. A second one of the
        // same type on that object is not considered.
        auto ofType = [&](Object& on) -> std::shared_ptr<Component> {
            for (const auto& c : on.components())
                if (c->typeName() == b.type) return c;
            return nullptr;
        };
        std::shared_ptr<Component> target;
        // Three ways to the component, in this order: the named target, the button itself, and
        // then the one object in the scene that carries the type. A named target that fails does
        // not fall back on the other two.
        if (!p.target.text.empty()) {
            // By plain name, as Scene::resolveBindings would have it.
            const auto& named = scene_->all(p.target.text);
            if (named.size() != 1) {
                if (named.size() > 1)
                    problem(p.target, "binding target: " + inQuotes(p.target.text) + " names " +
                                          std::to_string(named.size()) + " objects (" + paths(named) +
                                          "); a target's name must be unique");
                else if (!incomplete_)
                    problem(
                        p.target,
                        "binding target: no object " + inQuotes(p.target.text) +
                            (p.target.text.find('/') != std::string::npos ? " (give a plain name, not a path)" : ""));
                return;
            }
            Object* carrier = named.front();
            target = ofType(*carrier);
            if (!target) {
                problem(p.target, "binding target " + inQuotes(p.target.text) + " carries no " + b.type + " component");
                return;
            }
        } else {
            target = ofType(*p.button);
            if (!target) {
                std::vector<Object*> carriers;
                for (Object* o : scene_->objects())
                    if (ofType(*o)) carriers.push_back(o);
                // Counts objects, not components. With one carrier the choice is clear; with two
                // or more a guess could run the wrong one, so the file has to name a target.
                if (carriers.size() > 1) {
                    problem(at, "several " + b.type + " components (on " + paths(carriers) + "); name the one to run " +
                                    b.operation + " with target");
                    return;
                }
                if (carriers.empty()) {
                    if (!incomplete_) problem(at, "no " + b.type + " component in the scene to run " + b.operation);
                    return;
                }
                target = ofType(*carriers.front());
            }
        }
        // Set last, so it is reached only when a component of the right type was found.
        b.component = target;
    }

    // --- Animators ----------------------------------------------------------------------------------

    template <class V>
    bool keys(const SourceFile& file, const toml::table& state, std::string_view key, size_t width,
              std::vector<Key<V>>& into, const std::function<std::optional<V>(const toml::array&, uint32_t)>& value) {
        const toml::node* n = state.get(key);
        // A track is optional, so an absent key is a success that leaves the list empty.
        if (!n) return true;
        const toml::array* list = n->as_array();
        const std::string what = "state." + std::string(key);
        if (!list) {
            problem(file, lineOf(*n), what + " must be a list of [time, ...] keys; got " + describe(*n));
            return false;
        }
        float last = 0;
        for (const toml::node& element : *list) {
            const toml::array* k = element.as_array();
            // The width counts the time as well: 2 for [time, value] and 3 for [time, x, y]. Once
            // it holds, get(0) here and get(1) or get(2) in the callbacks are not null.
            if (!k || k->size() != width) {
                problem(file, lineOf(element), what + " keys hold " + std::to_string(width) + " values each");
                return false;
            }
            auto time = number(*k->get(0));
            if (!time || *time < 0) {
                problem(file, lineOf(element), what + " key times are seconds, 0 or more");
                return false;
            }
            // Compared as floats because last is one. As a double, 0.1 is slightly smaller than
            // 0.1f, so two keys both at 0.1 would seem out of order without the cast. Equal times
            // are allowed.
            if (static_cast<float>(*time) < last) {
                problem(file, lineOf(element), what + " keys must come in time order");
                return false;
            }
            last = static_cast<float>(*time);
            auto v = value(*k, lineOf(element));
            // The callback has told the problem already. The keys read before it stay in the list,
            // which does no harm since the scene will not be handed out.
            if (!v) return false;
            into.push_back(Key<V>{last, std::move(*v)});
        }
        return true;
    }

    void animator(const SourceFile& file, const toml::node& n, Object& o) {
        const toml::table* t = n.as_table();
        if (!t) {
            problem(file, lineOf(n),
                    "animator must be a table, written [object.animator]; got " + std::string(describe(n)));
            return;
        }
        unknownKeys(file, *t, {"default", "parameters", "state", "transition"}, "an animator");
        auto anim = std::make_unique<Animator>();
        // Parameters come first and states second, because a transition is checked against both as
        // it is read.
        parameters(file, *t, *anim);

        // Names collected while the states are read and checked later: next may point at a state
        // further down, and events need the object's components.
        std::vector<Written> nexts, events;
        if (const toml::node* list = t->get("state")) {
            if (!list->is_array())
                problem(file, lineOf(*list),
                        "animator.state must be a list of tables, each written [[object.animator.state]]");
            // Looping over an empty array when state is not a list avoids a second branch. Both
            // sides of the choice are const arrays that already exist, so nothing is copied.
            for (const toml::node& element : list->is_array() ? *list->as_array() : kNoNodes) {
                const toml::table* s = element.as_table();
                if (!s)
                    problem(file, lineOf(element), "an animator state must be a table");
                else
                    state(file, *s, *anim, nexts, events);
            }
        }
        if (anim->states.empty()) problem(file, lineOf(*t), "an animator needs at least one [[object.animator.state]]");

        if (const toml::node* d = t->get("default")) {
            // A default that names no state is told only if there are states; with none, the
            // problem above has said what matters.
            if (d->is_string() && anim->state(d->as_string()->get()))
                anim->defaultState = d->as_string()->get();
            else if (!anim->states.empty())
                problem(file, lineOf(*d), "animator.default must name one of its states");
        } else if (!anim->states.empty()) {
            problem(file, lineOf(*t), "an animator needs default, the state it starts in");
        }
        // Runs after the last state is in, so a state may lead to one that is defined after it.
        for (const Written& next : nexts)
            if (!anim->state(next.text)) problem(next, "state.next: no state " + inQuotes(next.text));

        if (const toml::node* list = t->get("transition")) {
            if (!list->is_array())
                problem(file, lineOf(*list),
                        "animator.transition must be a list of tables, each written [[object.animator.transition]]");
            for (const toml::node& element : list->is_array() ? *list->as_array() : kNoNodes) {
                const toml::table* tr = element.as_table();
                if (!tr)
                    problem(file, lineOf(element), "a transition must be a table");
                else
                    transition(file, *tr, *anim);
            }
        }

        // Relies on the components being attached already, which object() ensures by its order.
        checkEvents(events, o);
        bool changesImage = false;
        for (const AnimState& s : anim->states)
            changesImage = changesImage || !s.clip.sprites.empty() || !s.clip.alpha.empty();
        // Without an image of its own the engine would conjure a plain white one to animate.
        if (changesImage && !o.image())
            problem(file, lineOf(*t),
                    "the animator changes sprites or alpha, so " + inQuotes(o.name()) + " needs an image");
        // The animator is handed over even if problems were told, since run() decides about the
        // scene as a whole.
        o.setAnimator(std::move(anim));
    }

    static inline const toml::array kNoNodes{};

    void parameters(const SourceFile& file, const toml::table& t, Animator& anim) {
        const toml::node* p = t.get("parameters");
        if (!p) return;
        const toml::table* params = p->as_table();
        if (!params) {
            problem(file, lineOf(*p), "animator.parameters must be a table of names and bools");
            return;
        }
        for (auto&& [key, value] : *params) {
            if (!value.is_boolean())
                problem(file, lineOf(key, value),
                        "animator parameter " + inQuotes(key.str()) + " must be true or false");
            else
                anim.parameters[std::string(key.str())] = value.as_boolean()->get();
        }
    }

    void state(const SourceFile& file, const toml::table& s, Animator& anim, std::vector<Written>& nexts,
               std::vector<Written>& events) {
        unknownKeys(file, s, {"name", "duration", "loop", "sprites", "offset", "scale", "alpha", "events", "next"},
                    "an animator state");
        AnimState state;
        const toml::node* name = s.get("name");
        if (!name || !name->is_string() || name->as_string()->get().empty()) {
            // A state without a usable name is still added at the end, so that the animator is not
            // also said to have no states.
            problem(file, name ? lineOf(*name) : lineOf(s), "an animator state needs a name");
        } else {
            state.name = name->as_string()->get();
            // This state joins the list in the last step, so a match here can only be an earlier
            // one.
            if (anim.state(state.name))
                problem(file, lineOf(*name), "animator state " + inQuotes(state.name) + " is defined twice");
        }
        if (const toml::node* d = s.get("duration")) {
            auto v = number(*d);
            if (!v || *v <= 0)
                problem(file, lineOf(*d), "state.duration must be a number of seconds above 0");
            else
                state.clip.duration = static_cast<float>(*v);
        }
        if (const toml::node* l = s.get("loop")) {
            if (!l->is_boolean())
                problem(file, lineOf(*l), "state.loop must be true or false");
            else
                state.clip.loop = l->as_boolean()->get();
        }
        if (const toml::node* x = s.get("next")) {
            if (!x->is_string())
                problem(file, lineOf(*x), "state.next must be a state name");
            else if (!x->as_string()->get().empty()) {
                state.next = x->as_string()->get();
                nexts.push_back(Written{state.next, &file, lineOf(*x)});
            }
        }

        // Refers into the local state, which is moved away at the end, so the tracks have to be
        // filled before that.
        Clip& clip = state.clip;
        keys<std::string>(file, s, "sprites", 2, clip.sprites,
                          [&](const toml::array& k, uint32_t line) -> std::optional<std::string> {
                              // The name must belong to a known sprite, so a misspelled frame is
                              // found at load time, at the line of its key.
                              const toml::node& v = *k.get(1);
                              if (!v.is_string()) {
                                  problem(file, line, "state.sprites keys are [time, sprite name]");
                                  return std::nullopt;
                              }
                              if (!resource(file, line, v.as_string()->get(), true, "animator frame"))
                                  return std::nullopt;
                              return v.as_string()->get();
                          });
        keys<Vec2>(file, s, "offset", 3, clip.offset, [&](const toml::array& k, uint32_t line) -> std::optional<Vec2> {
            auto x = number(*k.get(1)), y = number(*k.get(2));
            if (!x || !y) {
                problem(file, line, "state.offset keys are [time, x, y]");
                return std::nullopt;
            }
            return Vec2{static_cast<float>(*x), static_cast<float>(*y)};
        });
        // Scale and alpha are both one number per key, so one loop fills both tracks and the key
        // name goes into the wording.
        for (auto [key, track] : {std::pair{"scale", &clip.scale}, std::pair{"alpha", &clip.alpha}}) {
            const std::string what = key;
            keys<float>(file, s, key, 2, *track, [&](const toml::array& k, uint32_t line) -> std::optional<float> {
                auto v = number(*k.get(1));
                if (!v) {
                    problem(file, line, "state." + what + " keys are [time, " + what + "]");
                    return std::nullopt;
                }
                return static_cast<float>(*v);
            });
        }
        // Events are read through keys() for its checks of shape and time order, then turned into
        // AnimEvent, the type the clip stores.
        std::vector<Key<std::string>> eventKeys;
        keys<std::string>(file, s, "events", 2, eventKeys,
                          [&](const toml::array& k, uint32_t line) -> std::optional<std::string> {
                              const toml::node& v = *k.get(1);
                              if (!v.is_string() || v.as_string()->get().empty()) {
                                  problem(file, line, "state.events keys are [time, operation name]");
                                  return std::nullopt;
                              }
                              // Noted with its line for checkEvents(), which runs after all states
                              // have been read.
                              events.push_back(Written{v.as_string()->get(), &file, line});
                              return v.as_string()->get();
                          });
        for (auto& k : eventKeys) clip.events.push_back(AnimEvent{k.time, k.value});
        anim.states.push_back(std::move(state));
    }

    void transition(const SourceFile& file, const toml::table& t, Animator& anim) {
        unknownKeys(file, t, {"from", "to", "when"}, "a transition");
        Transition transition;
        bool ok = true;
        for (auto [key, into] : {std::pair{"from", &transition.from}, std::pair{"to", &transition.to},
                                 std::pair{"when", &transition.when}}) {
            const toml::node* v = t.get(key);
            if (!v || !v->is_string()) {
                problem(file, v ? lineOf(*v) : lineOf(t), std::string("a transition needs ") + key + ", a string");
                ok = false;
                continue;
            }
            *into = v->as_string()->get();
            const std::string k = key;
            // Each name is checked at once, which works because parameters and states are complete
            // by now. "*" is accepted in from alone; in to it would be looked up as a state name.
            if (k == "when" && !anim.parameters.count(*into)) {
                problem(file, lineOf(*v),
                        "transition.when: no parameter " + inQuotes(*into) + " in animator.parameters");
                ok = false;
            } else if (k != "when" && !(k == "from" && *into == "*") && !anim.state(*into)) {
                problem(file, lineOf(*v), "transition." + k + ": no state " + inQuotes(*into));
                ok = false;
            }
        }
        // A transition is added only when its three names are all good; otherwise at least one
        // problem has been told.
        if (ok) anim.transitions.push_back(std::move(transition));
    }

    // Events run an operation of a component on the animated object itself, with no argument.
    void checkEvents(const std::vector<Written>& events, const Object& o) {
        for (const Written& event : events) {
            const OperationInfo* found = nullptr;
            // The first component, in the object's order, that has the operation settles the
            // matter. If that one takes an argument, the event is refused even when a later
            // component has an operation of the same name without one.
            for (const auto& c : o.components()) {
                const ComponentType* type = registry_.find(c->typeName());
                if (type && (found = type->operation(event.text))) break;
            }
            if (!found)
                problem(event, "animation event " + inQuotes(event.text) + ": no component on " + inQuotes(o.name()) +
                                   " has that operation");
            else if (found->arg != ArgKind::None)
                problem(event, "animation event " + inQuotes(event.text) + " calls an operation that takes " +
                                   toString(found->arg) + "; events pass none");
        }
    }

    // Held by reference, so the registry and the catalog must outlive the Build. Pending items
    // also keep pointers to types and fields found through the registry.
    const Registry& registry_;
    const AssetCatalog& assets_;
    std::string sceneName_;
    // The asset folder as an absolute, normal path, the form inside() needs. Included files must
    // lie below it; the scene file itself is not checked against it.
    fs::path root_;
    std::unique_ptr<Scene> scene_;
    // A deque because entries, written names and nested reads hold pointers and references to its
    // elements while files are added. Nothing is removed during a load, so SourceFile::order stays
    // a valid index.
    std::deque<SourceFile> files_;
    // The files being read at this moment, from the scene file down to the innermost include.
    std::vector<fs::path> stack_;
    // Objects in the order they are built, with the includes expanded; filled by read() and not
    // changed after it.
    std::vector<Entry> entries_;
    std::vector<Problem> problems_;
    std::vector<ParentUse> parentUses_;
    std::vector<PendingField> fields_;
    std::vector<PendingByName> byName_;
    std::vector<PendingBinding> bindings_;
    bool incomplete_ = false;  // some file could not be read: missing names may be in it
};

// A scene name becomes a file name in the scenes folder, so separators and the two dot names are
// refused: "rooms/hall" is no scene name, "hall" is.
bool plainSceneName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name != "." && name != "..";
}

}  // namespace

SceneLoader::SceneLoader(const Registry& registry, const AssetCatalog& assets) : registry_(registry), assets_(assets) {}

// A fresh Build for each load, so that nothing carries over from one scene to the next. Problems
// are added to errors, and whatever the caller had in there stays.
std::unique_ptr<Scene> SceneLoader::build(const fs::path& file, const std::string* text, const std::string& sceneName,
                                          std::vector<std::string>& errors) const {
    return Build(registry_, assets_, sceneName).run(file, text, errors);
}

// Loads by name: "hall" stands for scenes/hall.toml under the asset root. A name that is refused
// is told in the same "path:line: text" form as the rest, with the folder as its path.
std::unique_ptr<Scene> SceneLoader::load(const std::string& sceneName, std::vector<std::string>& errors) const {
    const fs::path folder = assets_.root() / "scenes";
    if (!plainSceneName(sceneName)) {
        errors.push_back(shownPath(folder) + ":1: " + inQuotes(sceneName) +
                         " is not a scene name (a file name without .toml)");
        return nullptr;
    }
    return build(folder / (sceneName + ".toml"), nullptr, sceneName, errors);
}

// The scene takes its name from the file, so hall.toml is loaded as "hall", and a scene key inside
// must say the same.
std::unique_ptr<Scene> SceneLoader::loadFile(const fs::path& file, std::vector<std::string>& errors) const {
    return build(file, nullptr, file.stem().string(), errors);
}

// Builds from text in memory. The virtual path need not exist on disk, but it matters: its stem is
// the scene's name, its folder is where includes start from, and problems are shown under it.
std::unique_ptr<Scene> SceneLoader::loadText(const std::string& text, const fs::path& virtualPath,
                                             std::vector<std::string>& errors) const {
    return build(assets_.root() / virtualPath, &text, virtualPath.stem().string(), errors);
}

}  // namespace wr
