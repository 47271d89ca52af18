/*
 * Creates UI nodes with their rect, widgets and sounds already set up, so that scenes only state
 * names, places and looks. The builders stack: box makes a placed node, sprite and label add a
 * widget to it, and button, toggle and dialog combine those. Two private scripts adapt the result
 * to the window on each update, one choosing which side scales the canvas, the other shifting
 * registered nodes. The canvas and the short-window test share one minimum scale, and must,
 * because the test works out the layout height the canvas will really get.
 */
#include "game/UiBuild.h"

#include <algorithm>
#include <vector>

#include "frontend/UiSounds.h"
#include "game/GameContent.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Script.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClickSound.h"
#include "platform/ui/Label.h"
#include "platform/ui/Localize.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiCamera.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiRect.h"

namespace game::uib {

using platform::Node;
using platform::Vector2;

namespace {
// Returns the rect the node already has, so repeated calls adjust one rect instead of adding
// another.
platform::UiRect* rectOf(Node* n) {
    if (auto* r = n->getComponent<platform::UiRect>()) return r;
    return n->addComponent<platform::UiRect>();
}

// The reference screen fits whole: on a screen narrower than 9:16 the width decides (a taller
// phone gets more room above and below), on a wider one (a landscape window, a tablet) the height.
class FitCanvas : public platform::Script {
public:
    void update() override {
        auto* c = node()->getComponent<platform::UiCanvas>();
        const auto& in = node()->engine()->input();
        if (!c || in.screenWidth <= 0 || in.screenHeight <= 0) return;
        const Vector2 ref = c->referenceResolution();
        // Compares the two aspect ratios by cross-multiplying. 1280 x 720 gives 2457600 > 777600,
        // so the height decides (1); 1080 x 2400 gives 2073600 against 2592000, so the width does
        // (0).
        const bool wide = static_cast<float>(in.screenWidth) * ref.y > static_cast<float>(in.screenHeight) * ref.x;
        c->setMatchWidthOrHeight(wide ? 1.0f : 0.0f);
    }
};
// Moves the nodes registered with giveWay while the window is short.
class GiveWay : public platform::Script {
public:
    // The offsets are those the node had when registered. The rect is a plain pointer, so a
    // registered node must live as long as this script goes on updating.
    struct Moved {
        platform::UiRect* rect;
        Vector2 min, max, delta;
    };
    std::vector<Moved> moved;
    void update() override {
        const bool now = shortWindow(*node()->engine());
        // Offsets are written only when the state flips. Register nodes while the scene is being
        // built: one added when the window is already short waits for the next flip.
        if (now == short_) return;
        short_ = now;
        for (const Moved& m : moved) {
            // Worked out from the recorded offsets, not the current ones, so repeated resizing
            // adds up no drift.
            const Vector2 d = now ? m.delta : Vector2{0, 0};
            m.rect->setOffsets({m.min.x + d.x, m.min.y + d.y}, {m.max.x + d.x, m.max.y + d.y});
        }
    }

private:
    bool short_ = false;
};

constexpr float kMinimumScale = 0.3f;
}  // namespace

// In a landscape window the height sets the scale, so the layout is 1920 units high until the
// floor of 0.3 takes over. 1060 x 400 would scale by 0.208, gets 0.3, and shows 400 / 0.3 = 1333
// units: short. 1280 x 720 scales by 0.375 and shows all 1920. The limit of 1500 units is reached
// at a height of 450 pixels.
bool shortWindow(platform::Engine& engine) {
    const auto& in = engine.input();
    if (in.screenWidth <= 0 || in.screenHeight <= 0) return false;
    const float w = static_cast<float>(in.screenWidth), h = static_cast<float>(in.screenHeight);
    const float scale = std::max(kMinimumScale, std::min(w / 1080.0f, h / 1920.0f));
    return w > h && h / scale < 1500.0f;
}

// Keeps one GiveWay per tree, on its topmost node. The node must already be under its final root
// and in its normal place, because both are read here.
void giveWay(Node* node, Vector2 delta) {
    Node* top = node;
    while (top->parent()) top = top->parent();
    auto* g = top->getComponent<GiveWay>();
    if (!g) g = top->addComponent<GiveWay>();
    platform::UiRect* r = rectOf(node);
    g->moved.push_back({r, r->offsetMin(), r->offsetMax(), delta});
}

Node* canvas(platform::Engine& engine, const char* name, int sortOrder) {
    Node* n = engine.createNode(name);
    rectOf(n);
    auto* c = n->addComponent<platform::UiCanvas>();
    c->setReferenceResolution({1080, 1920});
    c->setMatchWidthOrHeight(0.0f);  // portrait: the width decides, taller screens get more room
    // Text of 44 units stays at 13 px or more, however short the window.
    c->setMinimumScale(kMinimumScale);
    c->setSortOrder(sortOrder);
    // Replaces the match value set above as soon as the screen size is known.
    n->addComponent<FitCanvas>();
    n->addComponent<platform::UiCamera>();
    return n;
}

Node* box(Node* parent, const char* name, Vector2 anchor, Vector2 size, Vector2 offset) {
    Node* n = parent->createChild(name);
    rectOf(n)->place(anchor, size, offset);
    return n;
}

Node* panel(Node* parent, const char* name) {
    Node* n = parent->createChild(name);
    rectOf(n)->fill();
    n->addComponent<platform::Panel>();
    return n;
}

Node* shade(Node* parent, const char* name, const platform::Color& color) {
    Node* n = parent->createChild(name);
    // Past the edges: the shade covers the screen under a display cutout too, outside the safe
    // area the dialog keeps to, and the small white image stretched this far fades over its last
    // half texel off the screen (a wide window showed light bands at its sides).
    rectOf(n)->fill(-400);
    auto* s = n->addComponent<platform::Sprite>(looks::kWhite);
    s->setColor(color);
    s->setRaycastTarget(true);
    return n;
}

// Whatever `board` pointed to before is overwritten; contents belong under the board, not under
// the returned panel.
Node* dialog(Node* parent, const char* name, platform::Vector2 boardAnchor, platform::Vector2 size, Node*& board) {
    Node* p = panel(parent, name);
    shade(p, "Shade", colors::kShade);
    board = sprite(p, "Board", looks::kBoard, boardAnchor, size, {0, 0}, true);
    return p;
}

Node* sprite(Node* parent, const char* name, const char* look, Vector2 anchor, Vector2 size, Vector2 offset,
             bool sliced, const platform::Color& tint) {
    Node* n = box(parent, name, anchor, size, offset);
    auto* s = n->addComponent<platform::Sprite>(
        look, sliced ? platform::Sprite::Type::Sliced : platform::Sprite::Type::Simple);
    s->setColor(tint);
    return n;
}

Node* label(Node* parent, const char* name, const std::string& key, int fontSize, const platform::Color& color,
            Vector2 anchor, Vector2 size, Vector2 offset) {
    Node* n = box(parent, name, anchor, size, offset);
    auto* l = n->addComponent<platform::Label>(std::string(), fontSize, color);
    l->setEffect(platform::TextEffect::Shadow, {0, 0, 0, 0.35f}, 3);
    // Without a key the text stays empty until the caller sets it, as the store does for its
    // prices.
    if (!key.empty()) n->addComponent<platform::Localize>(key);
    return n;
}

Node* button(Node* parent, const char* name, const char* look, const std::string& key, Vector2 anchor, Vector2 size,
             Vector2 offset, const char* icon, int fontSize) {
    Node* n = box(parent, name, anchor, size, offset);
    const std::string normal = look;
    // True when the look starts with "button_": "button_blue" is paired with
    // "button_blue_pressed". Other looks get an empty pressed name, so a new "button_" sprite
    // needs a pressed twin in the atlas.
    const bool coloured = normal.rfind("button_", 0) == 0;
    n->addComponent<platform::Button>(normal, coloured ? normal + "_pressed" : std::string());
    n->addComponent<platform::ClickSound>(GameContent::sound("tap.wav"));
    const float iconSize = size.y * 0.62f;
    const float pad = size.y * 0.25f;
    if (icon) {
        // Without a caption the icon is centred; with one, its left edge sits `pad` inside the
        // button. For 780 x 140 the icon is 86.8 wide, the pad 35 and the centre at -390 + 43.4 +
        // 35 = -311.6.
        const Vector2 at = key.empty() ? Vector2{0, 0} : Vector2{-size.x * 0.5f + iconSize * 0.5f + pad, 0};
        sprite(n, "Icon", icon, {0.5f, 0.5f}, {iconSize, iconSize}, at);
    }
    if (!key.empty()) {
        // The caption is centred in the room right of the icon.
        const float left = icon ? iconSize + pad * 1.5f : pad;
        // For the same 780 x 140 button `left` is 139.3, so the caption is 605.7 wide and shifted
        // by 52.15. It then runs from -250.7 to 355, one pad short of the right edge.
        label(n, "Label", key, fontSize, colors::kWhite, {0.5f, 0.5f}, {size.x - left - pad, size.y},
              {(left - pad) * 0.5f, 4});
    }
    return n;
}

Node* toggle(Node* parent, const char* name, const std::string& key, const char* onLook, const char* offLook,
             Vector2 anchor, Vector2 offset) {
    Node* n = box(parent, name, anchor, {150, 150}, offset);
    // A round backdrop under the switch's icon (a node's widgets draw in the order added).
    n->addComponent<platform::Sprite>(looks::kButtonRound);
    n->addComponent<platform::Toggle>(false, onLook, offLook);
    n->addComponent<platform::ClickSound>(GameContent::sound("tap.wav"));
    // Anchored at the switch's right edge: 290 less half the width of 520 leaves a gap of 30
    // units.
    Node* caption = label(n, "Label", key, 60, colors::kInk, {1, 0.5f}, {520, 150}, {290, 0});
    caption->getComponent<platform::Label>()->setAlignment(platform::HorizontalAlign::Left,
                                                           platform::VerticalAlign::Middle);
    return n;
}

Node* bar(Node* parent, const char* name, Vector2 anchor, Vector2 size, Vector2 offset) {
    Node* n = box(parent, name, anchor, size, offset);
    auto* s = n->addComponent<platform::Slider>();
    s->setRaycastTarget(false);
    s->setInteractable(false);
    return n;
}

void uiSounds(platform::Engine& engine) {
    platform::Node* n = engine.createNode(frontend::UiSounds::kNodeName);
    auto* sounds = n->addComponent<frontend::UiSounds>();
    // In the order of frontend::UiSound.
    const struct {
        const char* file;
        float volume;
    } clips[] = {{"dialog_open.wav", 0.6f}, {"dialog_close.wav", 0.6f}, {"record.wav", 0.8f}, {"purchase.wav", 0.8f}};
    for (const auto& c : clips) {
        auto* s = n->addComponent<platform::AudioSource>(GameContent::sound(c.file));
        s->setVolume(c.volume);
        // The position in this list is all that ties a clip to its enum value, so a new sound goes
        // at the same place in both.
        sounds->sources.push_back(s);
    }
}

}  // namespace game::uib
