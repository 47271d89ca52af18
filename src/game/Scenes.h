#pragma once
namespace platform {
class Engine;
}

namespace game {

inline constexpr const char* kStartScene = "StartScene";
inline constexpr const char* kGameScene = "GameScene";
// Every widget of the toolkit on one screen.
inline constexpr const char* kUiSampleScene = "UiSample";
inline constexpr const char* kMenuScene = "MenuScene";
inline constexpr const char* kLoadScene = "LoadScene";

// Registers every scene of the game with the engine's scene manager.
void registerScenes(platform::Engine& engine);

}  // namespace game
