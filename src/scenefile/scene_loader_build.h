#pragma once
// Inside the scene loader: what one load works on, shared by its files.
//   scene_loader.cpp             the problem list, the load's order of work, the public calls
//   scene_loader_files.cpp       reading files and includes
//   scene_loader_objects.cpp     the object tree: objects, parents, flags, rects, pictures, texts
//   scene_loader_components.cpp  components and their fields, names of objects
//   scene_loader_bindings.cpp    button bindings
//   scene_loader_animators.cpp   animators: parameters, states, transitions
// Only these files include this header; the rest of the game sees scene_loader.h.

#include <toml++/toml.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/animator.h"
#include "engine/bindings.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "scenefile/assets.h"
#include "scenefile/scene_loader.h"

namespace wr::scene_file {

namespace fs = std::filesystem;

// Paths in problems: relative to the current directory when the file lies inside it, so
// that an editor or a terminal can jump to them.
std::string shownPath(const fs::path& file);
fs::path normalAbsolute(const fs::path& file);
// "a string", "an integer"... for the problems that say what was found instead.
const char* describe(const toml::node& n);
// Numbers as the layout and the clips use them: inf and nan are not among them.
std::optional<double> number(const toml::node& n);
std::string withArticle(std::string_view noun);
std::string inQuotes(std::string_view s);
std::string join(const std::vector<std::string>& parts, std::string_view separator);

struct SourceFile {
    fs::path path;  // absolute, normal
    std::string shown;
    size_t order = 0;
    toml::table document;
};

struct Problem {
    size_t file;
    uint32_t line;
    std::string text;
};

// Where a name was written, for the problems about it.
struct Written {
    std::string text;
    const SourceFile* file = nullptr;
    uint32_t line = 0;
};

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
    std::vector<Written> names;
};

struct PendingByName {
    Component* component;
    const ComponentType* type;
    std::vector<std::string> given;
    const SourceFile* file;
    uint32_t line;
};

struct PendingBinding {
    Object* button;
    size_t index;
    const SourceFile* file;
    uint32_t line;
    WrittenArg arg;
    Written target;
};

struct ParentUse {
    Written name;
    Object* object;
};

// One load: the files read, the objects built in file order, then every name resolved
// once the whole tree stands, and every problem told at the end in file and line order.
class Build {
public:
    Build(const Registry& registry, const AssetCatalog& assets, const SceneFiles& source, std::string sceneName,
          const Translation* translation = nullptr, std::vector<PlayerTextAt>* texts = nullptr);

    std::unique_ptr<Scene> run(const fs::path& file, const std::string* text, std::vector<std::string>& errors);

private:
    // Problems (scene_loader.cpp)
    static uint32_t lineOf(const toml::node& n) { return n.source().begin.line; }
    static uint32_t lineOf(const toml::key& k, const toml::node& value) {
        return k.source().begin.line ? k.source().begin.line : lineOf(value);
    }
    void problem(const SourceFile& file, uint32_t line, std::string text);
    void problem(const Written& at, std::string text);
    void flush(std::vector<std::string>& errors);
    void unknownKeys(const SourceFile& file, const toml::table& table, std::initializer_list<std::string_view> known,
                     std::string_view where);

    // Files and includes (scene_loader_files.cpp)
    void read(const fs::path& path, const std::string* text, bool isScene, const std::optional<Written>& defaultParent,
              const SourceFile* includer, uint32_t includeLine);
    void include(const SourceFile& file, const toml::table& table, std::optional<Written> defaultParent);
    // Tells that the scene goes past one of its bounds at FILE:LINE, and reads no more.
    void stop(const SourceFile& file, uint32_t line, std::string text);

    // The object tree (scene_loader_objects.cpp)
    void object(size_t index);
    std::optional<bool> flag(const SourceFile& file, const toml::table& t, std::string_view key);
    Object* parent(size_t index, const std::string& name);
    static std::string nameOf(const Entry& entry);
    void checkParentsUnique();
    std::optional<std::vector<float>> numbers(const SourceFile& file, const toml::node& n, const std::string& what,
                                              size_t min, size_t max);
    std::optional<Vec2> vec2(const SourceFile& file, const toml::node& n, const std::string& what);
    std::optional<Color> color(const SourceFile& file, const toml::node& n, const std::string& what);
    void rect(const SourceFile& file, const toml::node& n, RectPart& r, const std::string& key = "rect");
    void tallRect(const SourceFile& file, const toml::node& n, Object& o);
    bool resource(const SourceFile& file, uint32_t line, const std::string& name, bool sprite, const std::string& what);
    // Whether V, read from N as WHAT, lies within the screen's reach; tells it if not.
    bool withinReach(const SourceFile& file, const toml::node& n, double v, const std::string& what);
    void image(const SourceFile& file, const toml::node& n, ImagePart& part);
    void text(const SourceFile& file, const toml::node& n, TextPart& part);
    // A text the player reads, as written at FILE:LINE, in the language being built.
    std::string playerText(const SourceFile& file, uint32_t line, const std::string& field, const std::string& text);

    // Names of objects, components and their fields (scene_loader_components.cpp)
    bool wellFormed(const Written& ref, std::string_view role);
    static std::string paths(const std::vector<Object*>& objects);
    Object* one(const Written& ref, std::string_view role);
    void components(const SourceFile& file, const toml::node& n, Object& o);
    void field(const SourceFile& file, Component& component, const ComponentType& type, const toml::key& key,
               const toml::node& value);
    bool assign(const PendingField& p, Object& o, const Written& at);
    void resolveField(const PendingField& p);
    void resolveByName(const PendingByName& p);

    // Button bindings (scene_loader_bindings.cpp)
    void onTap(const SourceFile& file, const toml::node& n, Object& o);
    void resolveBinding(BindingResolver& resolver, const PendingBinding& p);

    // Animators (scene_loader_animators.cpp)
    template <class V, class Read>
    bool keys(const SourceFile& file, const toml::table& state, std::string_view key, size_t width,
              std::vector<Key<V>>& into, const Read& value);
    void animator(const SourceFile& file, const toml::node& n, Object& o);
    void parameters(const SourceFile& file, const toml::table& t, Animator& anim);
    void state(const SourceFile& file, const toml::table& s, Animator& anim, std::vector<Written>& nexts,
               std::vector<Written>& events);
    void transition(const SourceFile& file, const toml::table& t, Animator& anim);
    void checkEvents(const std::vector<Written>& events, const Object& o);

    const Registry& registry_;
    const AssetCatalog& assets_;
    const SceneFiles& source_;
    std::string sceneName_;
    const Translation* translation_;
    std::vector<PlayerTextAt>* texts_;
    std::string objectPath_;  // of the object being built, for the texts it holds
    fs::path root_, realRoot_;
    std::unique_ptr<Scene> scene_;
    std::deque<SourceFile> files_;
    struct Open {
        fs::path real;  // the file it opens, compared to find cycles
        fs::path path;  // as the includes wrote it, to show them
    };
    std::vector<Open> stack_;
    size_t bytesRead_ = 0;
    bool stopped_ = false;  // past a bound: nothing more is read
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::vector<size_t>> laterByName_;  // entries by name, made when first asked
    std::vector<Problem> problems_;
    std::vector<ParentUse> parentUses_;
    std::vector<PendingField> fields_;
    std::vector<PendingByName> byName_;
    std::vector<PendingBinding> bindings_;
    bool incomplete_ = false;  // some file could not be read: missing names may be in it
};

}  // namespace wr::scene_file
