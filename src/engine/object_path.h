#pragma once
// Object paths: how scripts and scene files name an object. A plain name
// ("ButtonItem (0)"), or, where several objects share that name, the names of as many of
// its nearest parents as it takes, joined to its own by "/" ("objGK_door/ButtonUB (0)").
// A path may start at any of its parents, not only at the top; object names hold no "/".

#include <string_view>
#include <vector>

namespace wr {

class Object;
class Scene;

// Whether PATH can name anything at all: not empty, and no name in it empty ("/" first,
// last or twice over).
bool wellFormedObjectPath(std::string_view path);
// The object's own name: what follows PATH's last "/".
std::string_view ownName(std::string_view path);
// Whether PATH names OBJECT: its own name is PATH's last, and its nearest parents carry the
// names before it, nearest last. The root of a scene has no name to match.
bool isAtPath(const Object& object, std::string_view path);

// Every object of SCENE that PATH names, in tree order.
std::vector<Object*> objectsAt(const Scene& scene, std::string_view path);
bool anyObjectAt(const Scene& scene, std::string_view path);
// The first of them, in tree order, that is shown with all its parents.
Object* firstShownAt(const Scene& scene, std::string_view path);

}  // namespace wr
