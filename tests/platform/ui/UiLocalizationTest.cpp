/*
 * Checks that texts follow the chosen language, that bad language files are turned away, and that
 * a button click reaches its sound. Localize ties a label to a key, and setLanguage() updates the
 * labels without a frame being run. rememberIn() links the choice to a key of the engine's store,
 * both for reading an earlier choice and for writing later ones.
 */
#include "platform/ui/UiLocalization.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "UiFixture.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClickSound.h"
#include "platform/ui/Label.h"
#include "platform/ui/Localize.h"

using namespace platform;

TEST(UiLocalization, EveryLiveLabelFollowsALanguageChangeAtOnceAndTheChoiceIsRemembered) {
    uitest::UiFixture f;
    auto& loc = f.ui().localization();
    loc.setTable("en", {{"hello", "Hello"}, {"bye", "Bye"}});
    loc.setTable("zh-Hans", {{"hello", "你好"}});
    Node* a = f.node("A", {0.5f, 0.5f}, {300, 80});
    auto* la = a->addComponent<Label>();
    a->addComponent<Localize>("hello");
    Node* b = f.node("B", {0.5f, 0.4f}, {300, 80});
    auto* lb = b->addComponent<Label>();
    b->addComponent<Localize>("bye");
    EXPECT_EQ(la->text(), "Hello");
    EXPECT_EQ(lb->text(), "Bye");

    // Called before setLanguage(), so that the change is written to the store under this key.
    loc.rememberIn("myLanguageKey");
    CaptureLogSink log;
    ASSERT_TRUE(loc.setLanguage("zh-Hans"));
    EXPECT_EQ(la->text(), "你好");
    EXPECT_EQ(lb->text(), "bye") << "a key the table lacks shows the key";
    EXPECT_TRUE(log.contains("UiLocalization: no text for 'bye' in 'zh-Hans'"));
    EXPECT_EQ(f.engine.store().getString("myLanguageKey"), "zh-Hans");
    // A language without a table is refused and the current one stays.
    EXPECT_FALSE(loc.setLanguage("klingon"));
    EXPECT_EQ(loc.language(), "zh-Hans");

    // A new engine on the same store starts in the remembered language.
    Engine second;
    // The value is stored first because rememberIn() reads it: the language is still en until that
    // call.
    second.store().setString("myLanguageKey", "zh-Hans");
    auto& loc2 = second.system<UiSystem>().localization();
    EXPECT_EQ(loc2.language(), "en");
    loc2.rememberIn("myLanguageKey");
    EXPECT_EQ(loc2.language(), "zh-Hans");
    EXPECT_EQ(loc2.text("ui.ok"), "确定") << "the toolkit's own tables ship in assets/ui/lang";
    // A stored language without a table is ignored.
    Engine third;
    third.store().setString("k", "xx");
    third.system<UiSystem>().localization().rememberIn("k");
    EXPECT_EQ(third.system<UiSystem>().localization().language(), "en");
}

TEST(UiLocalization, ABrokenTableIsLoggedAndChangesNothing) {
    Engine engine;
    auto& loc = engine.system<UiSystem>().localization();
    const auto dir = std::filesystem::temp_directory_path() / "ui_lang_test";
    std::filesystem::create_directories(dir);
    // The unnamed stream closes at the end of the statement, so the file is complete before
    // loadFolder() reads it.
    std::ofstream(dir / "fr.json") << "[\"not\", \"an object\"]";
    std::ofstream(dir / "de.json") << "{\"ok\": \"OK\", \"n\": 5}";
    CaptureLogSink log;
    // One table is loaded: the array in fr.json is refused whole, while de.json loses just its
    // entry with a number.
    EXPECT_EQ(loc.loadFolder(dir), 1);
    EXPECT_FALSE(loc.hasLanguage("fr"));
    EXPECT_TRUE(log.contains("UiLocalization: [" + (dir / "fr.json").string() + "] is not a JSON object of texts"));
    EXPECT_TRUE(loc.setLanguage("de"));
    EXPECT_EQ(loc.text("ok"), "OK");
    EXPECT_EQ(loc.find("n"), nullptr);
    std::filesystem::remove_all(dir);
}

TEST(UiClickSound, AClickPlaysItsSoundAtTheVolumeAScriptSet) {
    uitest::UiFixture f;
    Node* b = f.node("Button", {0.5f, 0.5f}, {300, 120});
    auto* button = b->addComponent<Button>();
    std::shared_ptr<const AudioClip> clip = AudioClip::sine("tap", 880, 0.1f);
    auto* sound = b->addComponent<ClickSound>(clip, 0.7f);
    AudioSource* source = sound->source();
    ASSERT_NE(source, nullptr);
    f.frame();
    f.press({540, 960});
    f.release({540, 960});
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->volume(), 0.7f);
    // Without this stop, isPlaying() below could still report the sound of the first click.
    source->stop();
    sound->setVolume(0);  // a script mutes the clicks
    button->click();
    EXPECT_FALSE(source->isPlaying());
    sound->setVolume(3);
    // The volume is clamped: 3 becomes 1, and the source plays with that.
    EXPECT_FLOAT_EQ(sound->volume(), 1.0f);
    button->click();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->volume(), 1.0f);
}
