// "UiSample": one screen with every widget of the toolkit, for looking at and for the
// toolkit's screenshot test. Buttons click, the slider drags, the toggles flip, the language
// button switches every localized label between English and Chinese, Escape is "back".
#include <cstdio>

#include "game/Scenes.h"
#include "platform/assets/Resources.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/tween/Tween.h"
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
#include "platform/ui/UiSystem.h"

namespace game {
namespace {

using platform::Color;
using platform::Node;
using platform::Vector2;

// The default text colour of label() below, and the outline colour of the title.
const Color kInk{0.11f, 0.14f, 0.25f, 1};

// Creates a child and gives it a UiRect before returning it, so callers can add a widget to a node
// that already has its position and size.
Node* place(Node* parent, const char* name, Vector2 anchor, Vector2 size, Vector2 offset = {0, 0}) {
    Node* n = parent->createChild(name);
    n->addComponent<platform::UiRect>()->place(anchor, size, offset);
    return n;
}

// Places the label at `anchor` with no offset. A caller that needs one fetches the node's UiRect
// and calls place() again, which sets anchor and size anew as well. The Label is returned rather
// than the node, so effects and alignment can be set directly and the node reached through node().
platform::Label* label(Node* parent, const char* name, Vector2 anchor, Vector2 size, const std::string& text,
                       int fontSize, Color color = kInk) {
    Node* n = place(parent, name, anchor, size);
    return n->addComponent<platform::Label>(text, fontSize, color);
}

// The caption is a child of the button and its rect fills the button, so it needs no size of its
// own. The text starts empty because the Localize component supplies it from `key`.
platform::Label* caption(Node* button, const char* key, int fontSize = 44) {
    Node* n = button->createChild("Label");
    n->addComponent<platform::UiRect>()->fill(8);
    auto* l = n->addComponent<platform::Label>("", fontSize, Color::white());
    l->setEffect(platform::TextEffect::Shadow, Color{0.1f, 0.12f, 0.2f, 0.6f}, 3);
    n->addComponent<platform::Localize>(key);
    return l;
}

void withClick(Node* n, const std::shared_ptr<const platform::AudioClip>& clip) {
    n->addComponent<platform::ClickSound>(clip, 0.8f);
}

}  // namespace

// Builds the scene from the outside in: camera, canvas, title, then one panel that holds
// everything else. Apart from the language button, the panel's children are anchored at its top
// centre and go down in rows by negative y offsets, from -110 to -1300. There is no automatic
// layout, so making one row taller or adding one means moving the offsets of the rows below it.
void buildUiSampleScene(platform::Engine& engine) {
    auto& ui = engine.system<platform::UiSystem>();
    Node* cam = engine.createNode("Main Camera");
    cam->addComponent<platform::Camera>()->setBackgroundColor({0.45f, 0.75f, 1.0f, 1});
    cam->addComponent<platform::UiCamera>();
    // Loaded once here and passed to each withClick() call, so the buttons and toggles share one
    // clip instead of reading the file again.
    std::shared_ptr<const platform::AudioClip> click =
        platform::AudioClip::load(platform::Resources::assetsRoot() / "sounds" / "tap.wav");

    Node* root = engine.createNode("UI");
    root->addComponent<platform::UiCanvas>();

    auto* title = label(root, "Title", {0.5f, 1}, {1000, 140}, "", 84, Color::white());
    // label() left the title at offset zero; this second place() moves it 110 units down from the
    // top edge.
    title->node()->getComponent<platform::UiRect>()->place({0.5f, 1}, {1000, 140}, {0, -110});
    title->setEffect(platform::TextEffect::Outline, kInk, 4);
    title->node()->addComponent<platform::Localize>("sample.title");

    Node* panel = place(root, "Panel", {0.5f, 0.5f}, {980, 1480}, {0, -60});
    panel->addComponent<platform::Sprite>("panel", platform::Sprite::Type::Sliced);
    panel->addComponent<platform::Panel>();

    // Buttons: normal, with an icon, and disabled.
    Node* play = place(panel, "Play", {0.5f, 1}, {300, 130}, {-320, -110});
    play->addComponent<platform::Button>("button_green", "button_green_pressed", "button_disabled");
    caption(play, "sample.play");
    withClick(play, click);
    Node* store = place(panel, "Store", {0.5f, 1}, {300, 130}, {0, -110});
    store->addComponent<platform::Button>("button", "button_pressed", "button_disabled");
    caption(store, "sample.store");
    withClick(store, click);
    Node* off = place(panel, "Disabled", {0.5f, 1}, {300, 130}, {320, -110});
    // The third sprite name is the look this button shows while it is not interactable. It gets no
    // click sound, unlike its two neighbours.
    off->addComponent<platform::Button>("button_blue", "button_blue_pressed", "button_disabled")
        ->setInteractable(false);
    caption(off, "sample.disabled", 38);

    // Icon buttons.
    const char* icons[] = {"icon_pause", "icon_play",   "icon_sound", "icon_sound_off", "icon_music", "icon_music_off",
                           "icon_store", "icon_record", "icon_video", "icon_back",      "icon_close"};
    // Fills a grid of six columns, 160 apart, and as many rows as needed, 150 apart. For i = 7 the
    // column is 1 and the row is 1, so x = -240 and y = -420. The bound 11 must equal the number
    // of names in `icons`. The second row has only five buttons, which leaves its sixth place,
    // (400, -420), to the diamond below.
    for (int i = 0; i < 11; ++i) {
        const float x = -400 + static_cast<float>(i % 6) * 160, y = -270 - static_cast<float>(i / 6) * 150;
        Node* b = place(panel, icons[i], {0.5f, 1}, {130, 130}, {x, y});
        b->addComponent<platform::Button>("button_blue", "button_blue_pressed");
        withClick(b, click);
        // A button's own sprite is its background, so the icon goes on a child node. It keeps its
        // aspect, since the icon's proportions need not be those of the square it fills.
        Node* ic = b->createChild("Icon");
        ic->addComponent<platform::UiRect>()->fill(18);
        ic->addComponent<platform::Sprite>(icons[i])->setPreserveAspect(true);
    }
    // The two game icons in colour, and the countdown digits.
    place(panel, "Diamond", {0.5f, 1}, {120, 120}, {400, -420})->addComponent<platform::Sprite>("icon_diamond");
    // Counts down from left to right: count_3 at x = -360, count_2 at -240 and count_1 at -120.
    // The same string names both the node and its sprite.
    for (int i = 0; i < 3; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "count_%d", 3 - i);
        place(panel, name, {0.5f, 1}, {110, 138}, {-360 + static_cast<float>(i) * 120, -590})
            ->addComponent<platform::Sprite>(name);
    }
    place(panel, "Magnet", {0.5f, 1}, {120, 120}, {20, -590})->addComponent<platform::Sprite>("icon_magnet");

    // A faded group: a dark panel at half alpha over which a label pulses through an alpha tween.
    Node* glass = place(panel, "Glass", {0.5f, 1}, {380, 140}, {270, -590});
    glass->addComponent<platform::Sprite>("panel_dark", platform::Sprite::Type::Sliced);
    glass->addComponent<platform::Panel>(0.8f);
    // The pulse has a Panel of its own inside the glass's Panel. The tween changes only this inner
    // alpha, so the dark background stays at 0.8 while the text fades.
    Node* pulse = glass->createChild("Pulse");
    pulse->addComponent<platform::UiRect>()->fill(10);
    pulse->addComponent<platform::Panel>(1.0f);
    pulse->addComponent<platform::Label>("alpha × alpha", 40, Color::white());
    platform::TweenParams fade;
    fade.time = 1.2f;
    fade.ease = platform::Ease::InOutSine;
    // PingPong runs the fade back from 0.2 to 1.0 instead of jumping there, so the pulse has no
    // visible break.
    fade.loop = platform::LoopType::PingPong;
    platform::Tween::fadeTo(pulse, 0.2f, fade);

    // Slider with a read-out, a progress bar that only shows a value.
    label(panel, "VolumeLabel", {0.5f, 1}, {300, 60}, "", 40)
        ->node()
        ->addComponent<platform::Localize>("sample.volume");
    // The chain above ends in the Localize component and keeps no label pointer, so the node is
    // looked up by name. The name must match the one given to label(), because the result is used
    // without a check.
    panel->find("VolumeLabel")->getComponent<platform::UiRect>()->place({0.5f, 1}, {300, 60}, {-300, -740});
    Node* sliderNode = place(panel, "Volume", {0.5f, 1}, {460, 44}, {90, -740});
    auto* slider = sliderNode->addComponent<platform::Slider>("bar_back", "bar_fill", "bar_handle");
    auto* readout = label(panel, "VolumeValue", {0.5f, 1}, {140, 60}, "60%", 40);
    readout->node()->getComponent<platform::UiRect>()->place({0.5f, 1}, {130, 60}, {395, -740});
    readout->setAlignment(platform::HorizontalAlign::Right, platform::VerticalAlign::Middle);
    // The label pointer is captured by value, because the local variable is gone when the slider
    // moves later. Adding 0.5 before the cast rounds to the nearest percent: 0.457 gives 46, where
    // plain truncation would give 45.
    slider->onValueChanged.add([readout](float v) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%d%%", static_cast<int>(v * 100 + 0.5f));
        readout->setText(buf);
    });
    // Set after the handler is added. The read-out was created with "60%", so text and handle
    // agree from the start.
    slider->setValue(0.6f);
    label(panel, "ProgressLabel", {0.5f, 1}, {300, 60}, "", 40)
        ->node()
        ->addComponent<platform::Localize>("sample.progress");
    panel->find("ProgressLabel")->getComponent<platform::UiRect>()->place({0.5f, 1}, {300, 60}, {-300, -830});
    auto* bar = place(panel, "Progress", {0.5f, 1}, {560, 44}, {140, -830})->addComponent<platform::Slider>();
    // Without raycasts the bar takes no pointer input, so it cannot be dragged and stays at the
    // value set here.
    bar->setRaycastTarget(false);
    bar->setValue(0.35f);

    // Toggles.
    const char* toggles[] = {"ui.sound", "ui.music"};
    // Each pass places a label and its toggle 180 units apart: x is -260 and then 220, so the
    // labels sit at -320 and 160 and the toggles at -140 and 340.
    for (int i = 0; i < 2; ++i) {
        const float x = -260 + static_cast<float>(i) * 480;
        auto* l = label(panel, i == 0 ? "SoundLabel" : "MusicLabel", {0.5f, 1}, {200, 70}, "", 42);
        l->node()->getComponent<platform::UiRect>()->place({0.5f, 1}, {200, 70}, {x - 60, -930});
        l->setAlignment(platform::HorizontalAlign::Right, platform::VerticalAlign::Middle);
        l->node()->addComponent<platform::Localize>(toggles[i]);
        Node* t = place(panel, i == 0 ? "SoundToggle" : "MusicToggle", {0.5f, 1}, {140, 70}, {x + 120, -930});
        // Sound starts on and music off, so both states of the widget are on screen at once.
        t->addComponent<platform::Toggle>(i == 0);
        withClick(t, click);
    }

    // Labels: alignment, wrapping, outline and shadow, Chinese through the fallback font, and a
    // character no font has (drawn as a box, logged once).
    auto* left = label(panel, "Left", {0.5f, 1}, {860, 56}, "Left aligned, shadowed", 40);
    left->node()->getComponent<platform::UiRect>()->place({0.5f, 1}, {860, 56}, {0, -1020});
    left->setAlignment(platform::HorizontalAlign::Left, platform::VerticalAlign::Middle);
    left->setEffect(platform::TextEffect::Shadow, Color{0, 0, 0, 0.35f}, 3);
    auto* right = label(panel, "Right", {0.5f, 1}, {860, 56}, "右对齐的中文 · outline", 40, Color::white());
    right->node()->getComponent<platform::UiRect>()->place({0.5f, 1}, {860, 56}, {0, -1080});
    right->setAlignment(platform::HorizontalAlign::Right, platform::VerticalAlign::Middle);
    right->setEffect(platform::TextEffect::Outline, Color{0.85f, 0.3f, 0.1f, 1}, 3);
    auto* wrapped = label(panel, "Wrapped", {0.5f, 1}, {860, 160}, "", 36);
    wrapped->node()->getComponent<platform::UiRect>()->place({0.5f, 1}, {860, 160}, {0, -1190});
    wrapped->setWrap(true);
    // Aligned to the top, so that extra lines grow downwards inside the 160-unit box when the text
    // wraps differently in another language.
    wrapped->setAlignment(platform::HorizontalAlign::Left, platform::VerticalAlign::Top);
    wrapped->node()->addComponent<platform::Localize>("sample.wrapped");
    auto* missing = label(panel, "Missing", {0.5f, 1}, {860, 56}, "Missing glyph: [\xF0\x9F\x9B\xB8]", 36);
    missing->node()->getComponent<platform::UiRect>()->place({0.5f, 1}, {860, 56}, {0, -1300});
    missing->setColor({0.45f, 0.45f, 0.5f, 1});

    // Switches the toolkit's language; every localized label follows at once.
    Node* lang = place(panel, "Language", {0.5f, 0}, {300, 110}, {0, 80});
    auto* langButton = lang->addComponent<platform::Button>("button_red", "button_red_pressed");
    caption(lang, "sample.switch", 40);
    withClick(lang, click);
    langButton->onClick.add([&ui] {
        auto& loc = ui.localization();
        // Any language other than "en" switches to "en", so the button also works when the scene
        // starts in a third one.
        loc.setLanguage(loc.language() == "en" ? "zh-Hans" : "en");
    });

    // Gives keyboard focus a starting point. The Button component must already be on the node,
    // which is why this comes after the widgets are built.
    ui.setFocus(play->getComponent<platform::Button>());
    ui.onBack.add([] { platform::Log::info("UiSample: back"); });
}

}  // namespace game
