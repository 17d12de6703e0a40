#pragma once
// The state of a running game as one JSON object: what scripts dump and expect reads.

#include <string>

namespace wr {

class Engine;

// scene, frame, time, objects (tree order, with their parts), components (their int,
// float, bool and string fields), store, log (its latest lines), log_dropped (how many
// lines it has let go before them), events, urls.
std::string dumpState(const Engine& engine);

// A registered int, float, bool or string field of COMPONENT as text; false when the
// type has no such field or the field is of another kind.
class Component;
bool readField(const Engine& engine, Component& component, const std::string& field, std::string& value);

}  // namespace wr
