#pragma once
// What the script runner's commands share: their results, the reading of their words,
// and the objects and components they name. The actions (script_actions.cpp) and the
// expectations (script_expectations.cpp) are added to every runner.

#include <string>

#include "qa/script.h"

namespace wr {

class Component;
class Object;

namespace script {

using Result = ScriptRunner::Result;
using Status = ScriptRunner::Status;

inline Result ok() { return {}; }
inline Result failed(std::string message) { return {Status::Failed, std::move(message), {}}; }
inline Result error(std::string message) { return {Status::Error, std::move(message), {}}; }

inline std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// TEXT as a finite decimal number, the whole of it.
bool readNumber(const std::string& text, double& value);
// "TYPE.NAME" split at its first dot; false when either side is empty.
bool splitDotted(const std::string& s, std::string& type, std::string& name);

// The one object PATH names (an object path: engine/object_path.h), shown or not; null
// with WHY when none or several are named.
Object* theOne(Engine& engine, const std::string& path, std::string& why);
// The one live component of type TYPE; null with WHY when none or several live.
Component* theComponent(Engine& engine, const std::string& type, std::string& why);

void addActions(ScriptRunner& runner, ScriptHost& host);
void addExpectations(ScriptRunner& runner, ScriptHost& host);

}  // namespace script
}  // namespace wr
