// The widget toolkit's CPU cost per frame: layout, shaping and the draw list for a screen of 40
// widgets and 20 labels, with the labels' texts changing every frame, one widget moving (a
// bobbing button: one rect placed, the list drawn again) or all steady (nothing to do). The GPU's
// work and the overlay's upload are not in these figures (see bench_render for the renderer).
#define RUNAWAY_COUNT_ALLOCATIONS
#include "AllocCounter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiSystem.h"

using namespace platform;

namespace {

struct Screen {
    Engine engine;
    std::vector<Label*> labels;
    Screen() {
        Log::setConsoleEnabled(false);
        Node* canvas = engine.createNode("Canvas");
        canvas->addComponent<UiCanvas>();
        Node* panel = canvas->createChild("Panel");
        panel->addComponent<UiRect>()->fill(40);
        panel->addComponent<Sprite>("panel", Sprite::Type::Sliced);
        panel->addComponent<Panel>(0.9f);
        // 40 widgets: buttons with icons, sliders, toggles, sprites (the panel is one of them).
        for (int i = 0; i < 39; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "W%d", i);
            Node* n = panel->createChild(name);
            n->addComponent<UiRect>()->place(
                {0.1f + 0.2f * static_cast<float>(i % 5), 0.1f + 0.1f * static_cast<float>(i / 5)}, {180, 90});
            switch (i % 4) {
                case 0: n->addComponent<Button>("button", "button_pressed"); break;
                case 1: n->addComponent<Slider>()->setValue(0.5f); break;
                case 2: n->addComponent<Toggle>(true); break;
                default: n->addComponent<Sprite>("icon_diamond"); break;
            }
        }
        for (int i = 0; i < 20; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "L%d", i);
            Node* n = panel->createChild(name);
            n->addComponent<UiRect>()->place(
                {0.25f + 0.5f * static_cast<float>(i % 2), 0.9f - 0.04f * static_cast<float>(i / 2)}, {400, 60});
            auto* l = n->addComponent<Label>("Score 0", 40, Color::white());
            if (i % 3 == 0) l->setEffect(TextEffect::Outline, Color::black(), 2);
            labels.push_back(l);
        }
        engine.runFrame(1.0 / 60);
    }
    UiSystem& ui() { return engine.system<UiSystem>(); }
};

void report(benchmark::State& state, Screen& s, long long allocs) {
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
    state.counters["drawCalls"] = s.ui().stats().batches;
    state.counters["quads"] = s.ui().stats().quads;
    state.counters["widgets"] = s.ui().stats().widgetsDrawn;
}

// What the UI does in one frame: its input update and its end-of-frame layout and draw list.
void BM_UiFrameLabelsChanging(benchmark::State& state) {
    Screen s;
    char buf[32];
    int frame = 0;
    // Warm up: every digit rasterised, every buffer at its size.
    for (int i = 0; i < 200; ++i) {
        for (size_t k = 0; k < s.labels.size(); ++k) {
            std::snprintf(buf, sizeof buf, "Score %d", frame * 7 + static_cast<int>(k) * 13);
            s.labels[k]->setText(buf);
        }
        ++frame;
        s.ui().layoutNow();
    }
    long long before = bench::allocations.load();
    for (auto _ : state) {
        for (size_t k = 0; k < s.labels.size(); ++k) {
            std::snprintf(buf, sizeof buf, "Score %d", frame * 7 + static_cast<int>(k) * 13);
            s.labels[k]->setText(buf);
        }
        ++frame;
        s.ui().inputUpdate();
        s.ui().layoutNow();
    }
    report(state, s, bench::allocations.load() - before);
    state.counters["shaped"] = s.ui().stats().labelsShaped;
}
BENCHMARK(BM_UiFrameLabelsChanging);

void BM_UiFrameSteady(benchmark::State& state) {
    Screen s;
    for (int i = 0; i < 3; ++i) s.ui().layoutNow();
    long long before = bench::allocations.load();
    for (auto _ : state) {
        for (auto* l : s.labels) l->setText("Score 0");  // the same text again: no work
        s.ui().inputUpdate();
        s.ui().layoutNow();
    }
    report(state, s, bench::allocations.load() - before);
    state.counters["shaped"] = s.ui().stats().labelsShaped;
}
BENCHMARK(BM_UiFrameSteady);

void BM_UiFrameOneWidgetMoving(benchmark::State& state) {
    Screen s;
    Node* moving = s.engine.find("Canvas/Panel/W0");
    for (int i = 0; i < 3; ++i) s.ui().layoutNow();
    long long before = bench::allocations.load();
    int frame = 0;
    for (auto _ : state) {
        moving->setLocalPosition({0, static_cast<float>(frame++ % 20), 0});
        s.ui().inputUpdate();
        s.ui().layoutNow();
    }
    report(state, s, bench::allocations.load() - before);
    state.counters["placed"] = s.ui().stats().rectsLaidOut;
}
BENCHMARK(BM_UiFrameOneWidgetMoving);

}  // namespace

BENCHMARK_MAIN();
