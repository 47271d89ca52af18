// Every button caption of the menus and the HUD fits its button, in both languages: a caption
// wider than its room spills over the button's icon and edges.
#include <functional>

#include "FrontSceneFixture.h"
#include "frontend/Language.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiRect.h"

namespace fronttest {
namespace {

class FrontButtonFitSceneTest : public FrontSceneFixture {
protected:
    // Shows each panel in turn and checks the one-line captions of the buttons on show.
    void checkPanels(std::initializer_list<const char*> panels, const char* language) {
        for (const char* path : panels) {
            platform::Node* panel = node(path);
            ASSERT_NE(panel, nullptr) << path;
            for (const char* other : panels) node(other)->setActive(other == path);
            frame(2);  // laid out and shaped
            int checked = 0;
            walk(panel, [&](platform::Node* n) {
                auto* label = n->getComponent<platform::Label>();
                if (!label || label->wrap() || label->text().empty() || !n->parent()) return;
                if (!n->parent()->getComponent<platform::Button>()) return;
                auto* rect = n->getComponent<platform::UiRect>();
                if (!rect || !rect->visible() || rect->scale() <= 0) return;
                ++checked;
                const float room = rect->screenRect().width / rect->scale();
                EXPECT_LE(label->textWidth(), room + 1)
                    << language << ": \"" << label->text() << "\" of " << path << " (" << n->parent()->name() << ")";
            });
            EXPECT_GT(checked, 0) << path;
        }
    }
    static void walk(platform::Node* n, const std::function<void(platform::Node*)>& fn) {
        fn(n);
        for (size_t i = 0; i < n->childCount(); ++i) walk(n->child(i), fn);
    }
    void inBothLanguages(const std::function<void(const char*)>& check) {
        platform::Store::setString(frontend::kLanguageKey, "en");
        frontend::setUpLanguage(engine);
        frame();
        check("en");
        frontend::switchLanguage(engine);
        frame();
        check("zh-Hans");
    }
};

TEST_F(FrontButtonFitSceneTest, TheHudsButtonCaptionsFitTheirButtons) {
    load("GameScene");
    inBothLanguages([&](const char* language) {
        checkPanels({"HUD/PauseMenu", "HUD/ReviveMenu", "HUD/StoreMenu", "HUD/MoreDialog", "HUD/ExitDialog"}, language);
    });
}

TEST_F(FrontButtonFitSceneTest, TheMenusButtonCaptionsFitTheirButtons) {
    load("MenuScene");
    inBothLanguages([&](const char* language) {
        checkPanels(
            {"UI Root/MainMenu", "UI Root/OverMenu", "UI Root/Settings", "UI Root/StoreMenu", "UI Root/TestPurchase"},
            language);
    });
}

}  // namespace
}  // namespace fronttest

namespace fronttest {
namespace {

// On a landscape desktop window the menus fit the screen's height instead of spilling below it.
TEST_F(FrontButtonFitSceneTest, TheMenusButtonsStayOnALandscapeScreen) {
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{540, 960}, std::pair{540, 1260}}) {
        engine.input().screenWidth = w;
        engine.input().screenHeight = h;
        load("MenuScene");
        frame(2);
        int checked = 0;
        walk(node("UI Root/MainMenu"), [&](platform::Node* n) {
            auto* rect = n->getComponent<platform::UiRect>();
            if (!n->getComponent<platform::Button>() || !rect || !rect->visible()) return;
            ++checked;
            const auto& r = rect->screenRect();
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.xMax() <= w + 0.5f && r.y + r.height <= h + 0.5f)
                << n->name() << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height << " on " << w << "x"
                << h;
        });
        EXPECT_GE(checked, 3) << w << "x" << h;
    }
}

}  // namespace
}  // namespace fronttest
