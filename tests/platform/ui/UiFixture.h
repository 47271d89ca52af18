/*
 * Gives UI tests an engine, one canvas and a pointer that is driven by calls. press(), move() and
 * release() leave an action and a point in the script and then run a whole frame, in which the
 * engine polls it; the effect can be checked on return. Widgets get their rects during a frame, so
 * tests call frame() before the first press.
 */
#pragma once
// A headless engine with a UI canvas, and a way to press the pointer through the frame.
#include "platform/input/Input.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

namespace uitest {

class PointerScript : public platform::InputSource {
public:
    enum class Act { None, Press, Move, Release };
    Act next = Act::None;
    platform::Vector2 at;
    void poll(platform::Engine&, platform::InputState& s) override {
        if (next == Act::Press) s.pressPointer(at);
        if (next == Act::Move) s.movePointer(at);
        if (next == Act::Release) s.releasePointer(at);
        // An action lasts for one poll; without this reset the next plain frame() would press
        // again.
        next = Act::None;
    }
};

struct UiFixture {
    platform::Engine engine;
    PointerScript pointer;
    platform::Node* canvasNode = nullptr;
    platform::UiCanvas* canvas = nullptr;

    explicit UiFixture(int w = 1080, int h = 1920) {
        // At the default size the canvas scale is 1, so canvas units equal pixels and (540, 960)
        // is the centre.
        engine.input().screenWidth = w;
        engine.input().screenHeight = h;
        engine.setInputSource(&pointer);
        canvasNode = engine.createNode("Canvas");
        canvas = canvasNode->addComponent<platform::UiCanvas>();
    }
    platform::UiSystem& ui() { return engine.system<platform::UiSystem>(); }
    // A child of `parent` (the canvas when null) placed at a point of it.
    platform::Node* node(const char* name, platform::Vector2 anchor, platform::Vector2 size,
                         platform::Node* parent = nullptr) {
        platform::Node* n = (parent ? parent : canvasNode)->createChild(name);
        n->addComponent<platform::UiRect>()->place(anchor, size);
        return n;
    }
    void frame() { engine.runFrame(1.0 / 60.0); }
    void press(platform::Vector2 p) { act(PointerScript::Act::Press, p); }
    void move(platform::Vector2 p) { act(PointerScript::Act::Move, p); }
    void release(platform::Vector2 p) { act(PointerScript::Act::Release, p); }
    void act(PointerScript::Act a, platform::Vector2 p) {
        pointer.next = a;
        pointer.at = p;
        frame();
    }
};

}  // namespace uitest
