// The object tree of a scene file: each [[object]] with its parent, its flags and its
// parts (rect, image, text), built in file order.

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/object_path.h"
#include "scenefile/scene_loader_build.h"

namespace wr::scene_file {

// Builds the object of one entry. Most faults are reported and then passed over, so that one load
// tells as many of them as it can. Entries must be built in rising index, since parent() looks
// among the objects already in the scene.
void Build::object(size_t index) {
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

    // Null means either that no parent was asked for or that the one asked for was refused. The
    // object is created in both cases, so its remaining keys are still checked.
    Object* parent = this->parent(index, name);
    Object& o = scene_->create(name, parent);
    objectPath_ = o.path();

    if (auto v = flag(file, t, "shown")) o.setShown(*v);
    if (auto v = flag(file, t, "clip")) o.setClipsChildren(*v);
    if (auto v = flag(file, t, "sound")) o.setSoundSource(*v);
    if (const toml::node* n = t.get("rect")) rect(file, *n, o.rect());
    // Must follow rect, because the tall layout starts as a copy of the object's own rect.
    if (const toml::node* n = t.get("tallRect")) tallRect(file, *n, o);
    // The part exists before its table is read, so a faulty image still leaves one with its
    // defaults.
    if (const toml::node* n = t.get("image")) image(file, *n, o.image().emplace());
    if (const toml::node* n = t.get("text")) text(file, *n, o.text().emplace());
    // Read before the default for taps below, which depends on whether the object has a button.
    if (const toml::node* n = t.get("on_tap")) onTap(file, *n, o);
    // Buttons stop taps by default; a panel says so itself.
    if (auto v = flag(file, t, "taps"))
        o.setTakesTaps(*v);
    else
        o.setTakesTaps(o.button().has_value());
    if (const toml::node* n = t.get("component")) components(file, *n, o);
    if (const toml::node* n = t.get("animator")) animator(file, *n, o);
}

// A missing key and one of the wrong type both give nullopt, the second with a problem reported,
// so the caller applies its default in either case.
std::optional<bool> Build::flag(const SourceFile& file, const toml::table& t, std::string_view key) {
    const toml::node* n = t.get(key);
    if (!n) return std::nullopt;
    if (!n->is_boolean()) {
        problem(file, lineOf(*n), std::string(key) + " must be true or false; got " + describe(*n));
        return std::nullopt;
    }
    return n->as_boolean()->get();
}

// Finds the object that entry INDEX hangs under, by its own parent key or else by the one its
// include handed down. A name found in the scene is resolved and checked for depth; one not found
// is only explained, and the result is null.
Object* Build::parent(size_t index, const std::string& name) {
    const Entry& entry = entries_[index];
    std::optional<Written> ref = entry.defaultParent;
    if (const toml::node* n = entry.table->get("parent")) {
        if (!n->is_string()) {
            problem(*entry.file, lineOf(*n), "parent must be an object name or path; got " + std::string(describe(*n)));
            // A parent of the wrong type does not fall back to the include's: the object asked for
            // something else.
            return nullptr;
        }
        ref = Written{n->as_string()->get(), entry.file, lineOf(*n)};
    }
    if (!ref || !wellFormed(*ref, "parent")) return nullptr;
    if (anyObjectAt(*scene_, ref->text)) {
        Object* found = one(*ref, "parent");
        if (!found) return nullptr;
        // Noted for checkParentsUnique(), which looks at the name again when later objects may
        // have taken it too.
        parentUses_.push_back(ParentUse{*ref, found});
        // Adds one for each ancestor of the parent: a parent with two ancestors gives 3, so the
        // new object would stand 3 levels deep and the parent itself 2, the number the message
        // shows.
        size_t level = 1;  // of the object under FOUND; no object stands deeper than the bound
        for (const Object* o = found; o->parent(); o = o->parent()) ++level;
        if (level > SceneFileLimits::kTreeDepth) {
            problem(*ref, "parent " + inQuotes(ref->text) + " stands " + std::to_string(level - 1) +
                              " levels deep; objects nest at most " + std::to_string(SceneFileLimits::kTreeDepth) +
                              " levels deep");
            return nullptr;
        }
        return found;
    }
    // Not built yet: say whether it comes further on, which is the usual slip.
    const std::string wanted(ownName(ref->text));
    // The index is filled on the first lookup that fails and then kept, so entries_ must be
    // complete by then. Adding entries in order leaves each list of positions sorted, which
    // upper_bound needs.
    if (laterByName_.empty())
        for (size_t i = 0; i < entries_.size(); ++i) laterByName_[nameOf(entries_[i])].push_back(i);
    if (auto it = laterByName_.find(wanted); it != laterByName_.end()) {
        // The first position strictly after this entry, so the object never finds itself: with
        // positions 2, 5 and 9, entry 5 gets 9.
        const auto later = std::upper_bound(it->second.begin(), it->second.end(), index);
        if (later != it->second.end()) {
            // Only the last part of a path was compared, so for the parent "menu/panel" any later
            // object called "panel" is pointed out.
            const Entry& there = entries_[*later];
            problem(*ref, "parent " + inQuotes(ref->text) + " is defined further on, at " + there.file->shown + ":" +
                              std::to_string(lineOf(*there.table)) + "; define a parent before its children");
            return nullptr;
        }
    }
    // With a default parent the name may come from the include and not from the object, so that
    // case is left to one().
    if (wanted == name && !entry.defaultParent)
        problem(*ref, "an object cannot be its own parent");
    else
        one(*ref, "parent");
    return nullptr;
}

// A missing name or one that is not a string gives an empty string without a word; object()
// reports it.
std::string Build::nameOf(const Entry& entry) {
    const toml::node* n = entry.table->get("name");
    return n && n->is_string() ? n->as_string()->get() : std::string{};
}

// A parent named by a name that a later object takes as well is as ambiguous for the
// reader as for us, even though the later one did not exist yet.
void Build::checkParentsUnique() {
    std::unordered_map<std::string, std::vector<Object*>> byText;  // many objects name one parent
    for (const auto& use : parentUses_) {
        auto [it, fresh] = byText.try_emplace(use.name.text);
        // Each distinct text is searched for once, however many objects use it, but every use is
        // reported at its own line.
        if (fresh) it->second = objectsAt(*scene_, use.name.text);
        const auto& found = it->second;
        if (found.size() > 1)
            problem(use.name, "parent: " + inQuotes(use.name.text) + " names " + std::to_string(found.size()) +
                                  " objects (" + paths(found) + "); write a path with its parent's name");
    }
}

// --- Parts --------------------------------------------------------------------------------

// COUNT numbers (between MIN and MAX of them), or nothing with the problem told.
std::optional<std::vector<float>> Build::numbers(const SourceFile& file, const toml::node& n, const std::string& what,
                                                 size_t min, size_t max) {
    const toml::array* list = n.as_array();
    // "3 or 4" names every allowed count only because MIN and MAX are equal or one apart; a wider
    // range would need other words.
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
            return std::nullopt;
        }
        // Checked as a double, before the cast to float could round the value or run out of range.
        if (!withinReach(file, element, *v, what)) return std::nullopt;
        out.push_back(static_cast<float>(*v));
    }
    return out;
}

// Written as "within, else refuse" so that NaN, which compares false with everything, is refused
// along with infinity; TOML can write both.
bool Build::withinReach(const SourceFile& file, const toml::node& n, double v, const std::string& what) {
    if (std::abs(v) <= SceneFileLimits::kReach) return true;
    // A stream keeps large values short, 1e+09 for a billion, where std::to_string would write out
    // every digit and six decimals.
    std::ostringstream written;
    written << v;
    problem(file, lineOf(n),
            what + ": " + written.str() + " lies beyond the screen's reach (at most " +
                std::to_string(static_cast<long>(SceneFileLimits::kReach)) + " either way)");
    return false;
}

std::optional<Vec2> Build::vec2(const SourceFile& file, const toml::node& n, const std::string& what) {
    auto v = numbers(file, n, what, 2, 2);
    if (!v) return std::nullopt;
    return Vec2{(*v)[0], (*v)[1]};
}

// Three numbers give an opaque colour: [1, 0.5, 0] becomes 1, 0.5, 0 with alpha 1. One component
// out of range refuses the whole colour, so the caller keeps the one it had.
std::optional<Color> Build::color(const SourceFile& file, const toml::node& n, const std::string& what) {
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

// Reads both rect and tallRect; KEY says which, for the messages and for the keys allowed. Only
// fields given with a valid value are written, so the others keep what R held on entry: the
// object's current rect, or for tallRect a copy of it.
void Build::rect(const SourceFile& file, const toml::node& n, RectPart& r, const std::string& key) {
    if (n.is_string() && key == "rect") {
        if (n.as_string()->get() == "stretch") {
            // Anchors at opposite corners of the parent with no extra size. Pivot and position are
            // left as they are.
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
    // minHeight is allowed in tallRect alone; tallRect() reads it itself, and here it only has to
    // pass as a known key.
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
    // pos is replaced as a whole: two numbers set the third to 0, even in a tallRect whose own
    // rect had another value there.
    if (const toml::node* v = t->get("pos")) {
        if (auto p = numbers(file, *v, key + ".pos", 2, 3))
            r.position = Vec3{(*p)[0], (*p)[1], p->size() == 3 ? (*p)[2] : 0.f};
    }
}

// The layout for a tall parent: the keys of a rect, each defaulting to the object's own
// rect, and the parent's height from which it applies.
void Build::tallRect(const SourceFile& file, const toml::node& n, Object& o) {
    const toml::table* t = n.as_table();
    if (!t) {
        problem(file, lineOf(n), "tallRect must be a table; got " + std::string(describe(n)));
        return;
    }
    // Filled in a local copy, so the object gets no tall layout until minHeight has proved usable.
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
    // Read even when minHeight is faulty, so that problems in the other keys are told in the same
    // load.
    rect(file, *t, tall.rect, "tallRect");
    if (height && value && *value > 0) o.tallRect() = tall;
}

// A sprite or sound by resource name: the file name without extension, not a path.
bool Build::resource(const SourceFile& file, uint32_t line, const std::string& name, bool sprite,
                     const std::string& what) {
    // Any two dots in a row are refused, so "a..b" fails as well as "../a"; a single dot passes.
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

void Build::image(const SourceFile& file, const toml::node& n, ImagePart& part) {
    const toml::table* t = n.as_table();
    if (!t) {
        problem(file, lineOf(n), "image must be a table; got " + std::string(describe(n)));
        return;
    }
    unknownKeys(file, *t, {"sprite", "tint", "preserveAspect"}, "image");
    if (const toml::node* v = t->get("sprite")) {
        // The sprite is set only once the resource is known to exist, so a wrong name leaves the
        // part as it was.
        if (!v->is_string())
            problem(file, lineOf(*v), "image.sprite must be a sprite name; got " + std::string(describe(*v)));
        else if (resource(file, lineOf(*v), v->as_string()->get(), true, "image.sprite"))
            part.sprite = Sprite{v->as_string()->get()};
    }
    if (const toml::node* v = t->get("tint"))
        if (auto c = color(file, *v, "image.tint")) part.tint = *c;
    if (const toml::node* v = t->get("preserveAspect")) {
        if (!v->is_boolean())
            problem(file, lineOf(*v), "image.preserveAspect must be true or false; got " + std::string(describe(*v)));
        else
            part.preserveAspect = v->as_boolean()->get();
    }
}

void Build::text(const SourceFile& file, const toml::node& n, TextPart& part) {
    const toml::table* t = n.as_table();
    if (!t) {
        problem(file, lineOf(n), "text must be a table; got " + std::string(describe(n)));
        return;
    }
    unknownKeys(file, *t, {"value", "size", "color", "align", "bold", "lineSpacing"}, "text");
    if (const toml::node* v = t->get("value")) {
        if (!v->is_string())
            problem(file, lineOf(*v), "text.value must be a string; got " + std::string(describe(*v)));
        else
            part.value = playerText(file, lineOf(*v), "text", v->as_string()->get());
    }
    if (const toml::node* v = t->get("size")) {
        auto s = number(*v);
        // Zero and below are refused here, while withinReach() holds the upper bound and reports
        // it itself.
        if (!s || *s <= 0)
            problem(file, lineOf(*v), "text.size must be a positive number");
        else if (withinReach(file, *v, *s, "text.size"))
            part.size = static_cast<float>(*s);
    }
    if (const toml::node* v = t->get("color"))
        if (auto c = color(file, *v, "text.color")) part.color = *c;
    if (const toml::node* v = t->get("align")) {
        // A value that is not a string becomes an empty one, which matches no alignment and so
        // ends in the same message as a misspelt word.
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
    // Closer than the size, the lines would draw over each other.
    if (const toml::node* v = t->get("lineSpacing")) {
        auto s = number(*v);
        // Both ends are allowed: 1 and 4 pass, 0.9 does not. At size 20, a spacing of 1.5 stands
        // for 30.
        if (!s || *s < 1 || *s > 4)
            problem(file, lineOf(*v), "text.lineSpacing must be a number from 1 to 4 (times the text's size)");
        else
            part.lineSpacing = static_cast<float>(*s);
    }
}

}  // namespace wr::scene_file
