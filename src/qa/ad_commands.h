#pragma once
// The script commands of the simulated ad network.

namespace wr {

class ScriptHost;
class ScriptRunner;
class SimAdNetwork;

// `ad-close` (the player's tap on the close button, then a frame of HOST) and
// `expect ad NONE|rewarded|interstitial`.
void addAdScriptCommands(ScriptRunner& runner, ScriptHost& host, SimAdNetwork& network);

}  // namespace wr
