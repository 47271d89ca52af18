/*
 * Drives two components through an engine frame and checks what they did to their nodes.
 * TextLocalizedHelper looks its key up in the shared dictionary and writes the result into a Text
 * on the same node; ShowByLang compares the current language with a list and switches nodes on or
 * off. Dictionary, language and component fields are set before runFrame, because that is when the
 * components act on them.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Text.h"
#include "plugin/Localization/LocalizationTestUtil.h"
#include "plugin/Localization/ShowByLang.h"
#include "plugin/Localization/TextLocalizedHelper.h"

namespace {

using namespace VelmoPlugin::Localization;
using platform::LogLevel;

TEST(TextLocalizedHelper, FillsItsTextOnceWhenItWakes) {
    localization_test::ScopedLocalization scoped;
    platform::CaptureLogSink log;
    // The table stores line breaks as "$$$"; the helper has to show them as "\r\n".
    LocalizedDict::Ins().Dict["title"] = "Run$$$away";
    platform::Engine engine;
    const struct {
        const char* key;
        bool withText;
        const char* shown;
    } cases[] = {
        {"title", true, "Run\r\naway"},
        {"missing.key", true, "missing.key"},
        {"title", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Cleared for each row so that the missing-Text error can only come from the row being
        // checked.
        log.clear();
        platform::Node* node = engine.createNode("Label");
        platform::Text* text = c.withText ? node->addComponent<platform::Text>("before") : nullptr;
        // Key is assigned after addComponent and still takes effect, so the component must not
        // look it up while it is being added.
        node->addComponent<TextLocalizedHelper>()->Key = c.key;
        engine.runFrame(1.0 / 60);
        if (text)
            EXPECT_EQ(text->text(), c.shown);
        else
            EXPECT_TRUE(log.containsExactly(LogLevel::Error, "没有找到Text组件"));
    }
    // A later change of the table is not followed.
    platform::Node* node = engine.createNode("Label");
    auto* text = node->addComponent<platform::Text>();
    node->addComponent<TextLocalizedHelper>()->Key = "title";
    engine.runFrame(1.0 / 60);
    LocalizedDict::Ins().Dict["title"] = "Changed";
    // A second frame gives the helper the chance to pick up the changed entry; the text must still
    // be the one from the first frame.
    engine.runFrame(1.0 / 60);
    EXPECT_EQ(text->text(), "Run\r\naway");
}

TEST(ShowByLang, SwitchesItsNodeOrTargetsByTheLanguage) {
    using L = LanguageEnum;
    // Visible is true exactly when "the language is in langs" equals show. For zh in {zh, zht}
    // with show false, true differs from false, so the node is hidden; for en with the same list,
    // false equals false and it stays visible.
    const struct {
        L language;
        std::vector<L> langs;
        bool show;
        bool visible;
    } cases[] = {
        {L::zh, {L::zh, L::zht}, false, false}, {L::zht, {L::zh, L::zht}, false, false},
        {L::en, {L::zh, L::zht}, false, true},  {L::en, {L::en}, true, true},
        {L::fr, {L::en}, true, false},          {L::en, {}, true, false},  // an empty list matches nothing
        {L::unkonwn, {}, false, true},
    };
    for (bool withTargets : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.language)) + (withTargets ? " targets" : " own node"));
            // Built anew for each row, so the language set by Init doesn't carry over into the
            // next one.
            localization_test::ScopedLocalization scoped;
            Localization::Init(c.language);
            platform::Engine engine;
            platform::Node* holder = engine.createNode("Holder");
            platform::Node* a = engine.createNode("A");
            platform::Node* b = engine.createNode("B");
            auto* rule = holder->addComponent<ShowByLang>();
            rule->langs = c.langs;
            rule->show = c.show;
            if (withTargets) rule->Targets = {a, b};
            engine.runFrame(1.0 / 60);
            if (withTargets) {
                EXPECT_EQ(a->activeSelf(), c.visible);
                EXPECT_EQ(b->activeSelf(), c.visible);
                // With targets set, the rule acts on them alone and its own node stays active even
                // when the targets are hidden.
                EXPECT_TRUE(holder->activeSelf());
            } else {
                EXPECT_EQ(holder->activeSelf(), c.visible);
            }
        }
    }
}

TEST(ShowByLang, AnUnsetTargetStopsTheRuleWithAnError) {
    localization_test::ScopedLocalization scoped;
    platform::CaptureLogSink log;
    platform::Engine engine;
    platform::Node* a = engine.createNode("A");
    platform::Node* c = engine.createNode("C");
    auto* rule = engine.createNode("Holder")->addComponent<ShowByLang>();
    rule->show = true;  // matches nothing: hides
    // The null sits in the middle to show the order of work: the node before it is already hidden
    // when the error stops the loop, and the one after it is never reached.
    rule->Targets = {a, nullptr, c};
    engine.runFrame(1.0 / 60);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_TRUE(c->activeSelf());
    EXPECT_TRUE(log.containsExactly(LogLevel::Error, "ShowByLang on Holder: target 1 is not set"));
}

}  // namespace
