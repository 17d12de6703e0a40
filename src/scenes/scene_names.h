#pragma once
// The three scenes of the game, by the names their files carry.

namespace wr::scene_names {

inline constexpr const char* kTitle = "TitleScene";
inline constexpr const char* kGame = "GameScene";
inline constexpr const char* kEnd = "EndScene";

}  // namespace wr::scene_names
