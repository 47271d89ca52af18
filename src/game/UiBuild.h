#pragma once
// Building blocks for the scenes' UI trees: what an editor would place. Sizes and offsets are
// reference units of a 1080 × 1920 portrait canvas; anchors are fractions of the parent.
#include <string>

#include "platform/core/Math.h"
#include "platform/render/Color.h"

namespace platform {
class Engine;
class Node;
}  // namespace platform

namespace game::uib {

// The game's palette.
namespace colors {
inline const platform::Color kInk{0.13f, 0.15f, 0.22f, 1};
inline const platform::Color kCream{1.0f, 0.97f, 0.88f, 1};
inline const platform::Color kGold{1.0f, 0.82f, 0.25f, 1};
inline const platform::Color kWhite{1, 1, 1, 1};
inline const platform::Color kShade{0.05f, 0.07f, 0.14f, 0.62f};
}  // namespace colors

// The sprite names of the UI atlas the scenes use.
namespace looks {
inline constexpr const char* kPanel = "panel";
inline constexpr const char* kBoard = "panel";
inline constexpr const char* kButtonGreen = "button_green";
inline constexpr const char* kButtonBlue = "button_blue";
inline constexpr const char* kButtonRed = "button_red";
inline constexpr const char* kButtonRound = "button_round";
inline constexpr const char* kDiamond = "icon_diamond";
inline constexpr const char* kMagnet = "icon_magnet";
inline constexpr const char* kShield = "icon_shield";
inline constexpr const char* kDouble = "icon_double";
inline constexpr const char* kPause = "icon_pause";
inline constexpr const char* kSound = "icon_sound";
inline constexpr const char* kSoundOff = "icon_sound_off";
inline constexpr const char* kMusic = "icon_music";
inline constexpr const char* kMusicOff = "icon_music_off";
inline constexpr const char* kStore = "icon_store";
inline constexpr const char* kRecord = "icon_record";
inline constexpr const char* kRank = "icon_rank";
inline constexpr const char* kSettings = "icon_settings";
inline constexpr const char* kHome = "icon_home";
inline constexpr const char* kBack = "icon_back";
inline constexpr const char* kVideo = "icon_video";
inline constexpr const char* kRays = "rays";
inline constexpr const char* kGlow = "glow";
inline constexpr const char* kWhite = "white";
}  // namespace looks

// True in a short wide window (a landscape desktop window like 1060 x 400): at the canvases'
// readable floor the portrait layout is taller than the screen, and panels move aside instead.
bool shortWindow(platform::Engine& engine);
// In a short window, `node` moves by `delta` reference units (and back when the window grows).
void giveWay(platform::Node* node, platform::Vector2 delta);

// A canvas over the whole screen with the UI camera on it.
platform::Node* canvas(platform::Engine& engine, const char* name, int sortOrder = 0);
// The front end's own sounds (dialogs, a new record, a purchase) on the scene's "UiSounds" node.
void uiSounds(platform::Engine& engine);

// An empty UI node pinned at `anchor` of its parent, `size` big, moved by `offset`.
platform::Node* box(platform::Node* parent, const char* name, platform::Vector2 anchor, platform::Vector2 size,
                    platform::Vector2 offset = {0, 0});
// A panel (alpha group) over the whole parent.
platform::Node* panel(platform::Node* parent, const char* name);
// A flat-coloured rectangle over the whole parent that swallows taps behind it.
platform::Node* shade(platform::Node* parent, const char* name, const platform::Color& color);
// A dialog: a panel over the whole parent, a shade over what lies behind, and a board of `size`
// at `boardAnchor` (given back in `board`) for the dialog's contents.
platform::Node* dialog(platform::Node* parent, const char* name, platform::Vector2 boardAnchor, platform::Vector2 size,
                       platform::Node*& board);
platform::Node* sprite(platform::Node* parent, const char* name, const char* look, platform::Vector2 anchor,
                       platform::Vector2 size, platform::Vector2 offset = {0, 0}, bool sliced = false,
                       const platform::Color& tint = colors::kWhite);
// A label whose text comes from the localization table by `key` (empty key: no localization).
platform::Node* label(platform::Node* parent, const char* name, const std::string& key, int fontSize,
                      const platform::Color& color, platform::Vector2 anchor, platform::Vector2 size,
                      platform::Vector2 offset = {0, 0});
// A button with a click sound and a centred caption (`key` localized; empty: none) and an
// optional icon at its left.
platform::Node* button(platform::Node* parent, const char* name, const char* look, const std::string& key,
                       platform::Vector2 anchor, platform::Vector2 size, platform::Vector2 offset = {0, 0},
                       const char* icon = nullptr, int fontSize = 64);
// A switch showing `onLook` when set and `offLook` when not, with a caption to its right.
platform::Node* toggle(platform::Node* parent, const char* name, const std::string& key, const char* onLook,
                       const char* offLook, platform::Vector2 anchor, platform::Vector2 offset);
// A bar that only shows a value.
platform::Node* bar(platform::Node* parent, const char* name, platform::Vector2 anchor, platform::Vector2 size,
                    platform::Vector2 offset = {0, 0});

}  // namespace game::uib
