/*
 * Matches slash-separated paths against the object tree. A search checks the path's form, asks the
 * scene for the objects that carry the last name, and keeps those whose parents fit the names
 * before it. Malformed paths match nothing.
 */
#include "engine/object_path.h"

#include <algorithm>

#include "engine/object.h"
#include "engine/scene.h"

namespace wr {

namespace {

// isAtPath for a path already known to be well formed: read from its end, as the parents
// are walked up from the object, so that no candidate costs an allocation.
bool fits(const Object& object, std::string_view path) {
    const Object* at = &object;
    size_t end = path.size();
    while (true) {
        // For "a/b" the first pass compares "b" and the second "a". A well-formed path has no
        // empty name, so end is at least 1 and end - 1 cannot wrap.
        const size_t slash = path.rfind('/', end - 1);
        const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
        // An object without a parent matches no name, so a path that climbs as far as the root
        // fails.
        if (!at->parent() || at->name() != path.substr(start, end - start)) return false;
        if (slash == std::string_view::npos) return true;
        end = slash;
        at = at->parent();
    }
}

}  // namespace

bool wellFormedObjectPath(std::string_view path) {
    return !path.empty() && path.front() != '/' && path.back() != '/' && path.find("//") == std::string_view::npos;
}

std::string_view ownName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool isAtPath(const Object& object, std::string_view path) { return wellFormedObjectPath(path) && fits(object, path); }

std::vector<Object*> objectsAt(const Scene& scene, std::string_view path) {
    if (!wellFormedObjectPath(path)) return {};
    const auto& named = scene.all(ownName(path));
    // A plain name has no parents to check, so the scene's list is already the answer.
    if (path.size() == ownName(path).size()) return named;
    std::vector<Object*> found;
    for (Object* o : named)
        if (fits(*o, path)) found.push_back(o);
    return found;
}

bool anyObjectAt(const Scene& scene, std::string_view path) {
    if (!wellFormedObjectPath(path)) return false;
    const auto& named = scene.all(ownName(path));
    return std::any_of(named.begin(), named.end(), [&](const Object* o) { return fits(*o, path); });
}

Object* firstShownAt(const Scene& scene, std::string_view path) {
    if (!wellFormedObjectPath(path)) return nullptr;
    for (Object* o : scene.all(ownName(path)))
        if (o->shownInScene() && fits(*o, path)) return o;
    return nullptr;
}

}  // namespace wr
