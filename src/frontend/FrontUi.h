#pragma once
// What the front-end scripts do to widgets, in one place: show and hide nodes, set a label's
// text, a slider's value, a sprite by name, a toggle, a panel's alpha, a button's click sound
// and click handler, the UI camera's event mask. Each call names the node it needs a widget
// on; a node without that widget is a scene fault, logged once per node and call.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {
class Node;
}

namespace frontend::ui {

void setVisible(platform::Node* node, bool visible);
bool visible(const platform::Node* node);

// Text of the label on the node; does nothing when it already says that.
void setText(platform::Node* node, std::string_view text);
// A plain decimal number, without allocating when the text stays the same length class.
void setNumber(platform::Node* node, long long value);
// A count with its thousands grouped ("15,000"), for amounts a player reads at a glance.
std::string grouped(long long value);
std::string_view text(const platform::Node* node);

void setSliderValue(platform::Node* node, float value);
float sliderValue(const platform::Node* node);

void setSprite(platform::Node* node, std::string_view spriteName);
std::string_view sprite(const platform::Node* node);
void setSpriteEnabled(platform::Node* node, bool enabled);
bool spriteEnabled(const platform::Node* node);

void setToggle(platform::Node* node, bool on);
bool toggle(const platform::Node* node);

void setPanelAlpha(platform::Node* node, float alpha);
float panelAlpha(const platform::Node* node);
// An alpha tween of the node's panel.
void fadePanel(platform::Node* node, float alpha, float seconds);

void setClickVolume(platform::Node* node, float volume);
float clickVolume(const platform::Node* node);
// Binds the click event of the button on the node.
bool onClick(platform::Node* node, std::function<void()> handler);

void setEventMask(platform::Node* cameraNode, uint32_t mask);
uint32_t eventMask(const platform::Node* cameraNode);

// Half the height of the screen in the reference units of the node's canvas (a node centred on
// the screen moves by this much to reach its top edge).
float halfScreenHeight(const platform::Node* node);

// Logs "SCRIPT: FIELD is not set" as an error when the handle is empty; true when it is set.
bool need(const platform::Node* node, const char* script, const char* field);

}  // namespace frontend::ui
