/*
 * Checks how localized texts are loaded, merged, looked up and formatted, using small JSON tables
 * written to a temporary resource root. Load adds a table to the one shared dictionary, and
 * LocalizedUtil::t reads from it, so tests call UnLoad where earlier entries would blur the
 * result. Captured log messages are checked along with the texts, since bad tables and absent keys
 * are reported there. The remaining tests cover the line-break and Chinese-text helpers and
 * compare the shipped English and Chinese tables.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "platform/scene/Engine.h"
#include "plugin/Data/Json/Json.h"
#include "plugin/Localization/LocalizationTestUtil.h"
#include "plugin/Localization/LocalizedUtil.h"
#include "plugin/Update/UpdateTestUtil.h"

namespace {

using namespace VelmoPlugin::Localization;
using assets_test::writeFile;
using platform::LogLevel;
namespace fs = std::filesystem;

// The constructor body runs after all members are built, so the log sink and engine are in place
// before Init selects English. Each test loads the tables it needs.
class StringTable : public ::testing::Test {
protected:
    StringTable() : root("runaway_strings") {
        writeFile(
            root.resources() / "en/Localization/Main.json",
            R"({"greeting":"Hi {0}$$$there","plain":"Count {0}","empty":"","number":5,"twice":"first","twice":"second"})");
        writeFile(root.resources() / "en/Localization/Extra.json", R"({"plain":"Replaced","extra":"More"})");
        writeFile(root.resources() / "en/Localization/Array.json", R"(["not", "an", "object"])");
        writeFile(root.resources() / "en/Localization/Broken.json", R"({"a":)");
        // This one lies outside the language folders and is found only when the language adds no
        // prefix to the path.
        writeFile(root.resources() / "Localization/Main.json", R"({"greeting":"no language folder"})");
        Localization::Init(LanguageEnum::en);
    }
    // Returns the live dictionary by reference, so a later Load or UnLoad shows through it.
    std::unordered_map<std::string, std::string>& dict() { return LocalizedDict::Ins().Dict; }

    update_test::LoaderRoot root;
    localization_test::ScopedLocalization scoped;
    platform::CaptureLogSink log;
    platform::Engine engine;
};

TEST_F(StringTable, LookupsFormatRestoreLineBreaksAndFallBackToTheKey) {
    LocalizedDict::Ins().Load("Localization/Main");
    // The single error comes from "twice", which Main.json defines two times; the message says
    // that the key is repeated and its value will be replaced.
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.containsExactly(LogLevel::Error, "发现重复的keytwice,将替换该key对应的值"));
    log.clear();
    // Arguments go in before "$$$" turns into a line break, so an argument may carry breaks of its
    // own. An empty text counts as absent: the key comes back and the error is logged.
    const struct {
        const char* key;
        LocalizedArgs args;
        const char* expected;
        bool logsMissing;
    } cases[] = {
        {"greeting", {"Ann"}, "Hi Ann\r\nthere", false},
        {"greeting", {"a$$$b"}, "Hi a\r\nb\r\nthere", false},  // formatting comes first
        {"plain", {}, "Count {0}", false},                     // no arguments: unformatted
        {"number", {}, "5", false},
        {"twice", {}, "second", false},
        {"absent", {"x"}, "absent", true},
        {"empty", {}, "empty", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Cleared for each lookup, so the check below also proves that a successful one logs no
        // such error.
        log.clear();
        EXPECT_EQ(LocalizedUtil::t(c.key, c.args), c.expected);
        EXPECT_EQ(log.containsExactly(LogLevel::Error, std::string("没有找到相应的本地化字符串:") + c.key),
                  c.logsMissing);
    }
    EXPECT_EQ(LocalizedUtil::ToLocalized("plain"), "Count {0}");
}

TEST_F(StringTable, TablesMergeAndBadOnesLeaveTheTableAsItWas) {
    LocalizedDict::Ins().Load("Localization/Main");
    LocalizedDict::Ins().Load("Localization/Extra");
    EXPECT_EQ(LocalizedUtil::t("plain"), "Replaced");
    EXPECT_EQ(LocalizedUtil::t("greeting", {"Bo"}), "Hi Bo\r\nthere");
    const std::size_t size = dict().size();
    // Drops the messages of the two good loads, so that the count of three below means one error
    // for each bad table.
    log.clear();
    for (const char* bad : {"Localization/Array", "Localization/Broken", "Localization/Absent"})
        LocalizedDict::Ins().Load(bad);
    EXPECT_EQ(dict().size(), size);
    EXPECT_EQ(log.count(LogLevel::Error), 3u);
    EXPECT_TRUE(log.containsExactly(LogLevel::Error, "没有找到当前语言对应的资源Localization/Absent"));
    EXPECT_TRUE(log.contains("string table en/Localization/Array is not a JSON object"));

    // Load merges into what is there, so without this the old English entries would hide whether
    // the French load added anything.
    LocalizedDict::Ins().UnLoad();
    EXPECT_TRUE(dict().empty());
    Localization::SetLanguage(LanguageEnum::fr);  // no French table: nothing loads
    LocalizedDict::Ins().Load("Localization/Main");
    EXPECT_TRUE(dict().empty());
    Localization::SetLanguage(LanguageEnum::unkonwn);  // plain paths
    LocalizedDict::Ins().Load("Localization/Main");
    EXPECT_EQ(LocalizedUtil::t("greeting"), "no language folder");
}

// The reader takes names in single quotes as well as double ones; a name given twice is reported
// however it is quoted, and quotes or braces inside texts do not confuse the scan.
TEST_F(StringTable, ADuplicateKeyIsReportedInEitherQuoting) {
    // The fourth case puts the other kind of quote and an opening brace inside a text. The last
    // has a third 'twice' inside a comment, which must not count: exactly one error is expected.
    const struct {
        const char* text;
        const char* later;
    } cases[] = {
        {R"({'twice':'first','twice':'second'})", "second"},
        {R"({"twice":"first",'twice':'second'})", "second"},
        {R"({'twice':"first","twice":"second"})", "second"},
        {R"({'a':'it"s {','twice':'x}', 'twice' : "it's [second]"})", "it's [second]"},
        {R"({"a":"don't","twice":'"first"',/* 'twice':'no' */'twice':'second'})", "second"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        writeFile(root.resources() / "en/Localization/Quotes.json", c.text);
        // The same file is rewritten for each case, and the dictionary is emptied so that a repeat
        // is found within the file and not against the previous case.
        LocalizedDict::Ins().UnLoad();
        log.clear();
        LocalizedDict::Ins().Load("Localization/Quotes");
        EXPECT_EQ(log.count(LogLevel::Error), 1u);
        EXPECT_TRUE(log.containsExactly(LogLevel::Error, "发现重复的keytwice,将替换该key对应的值"));
        EXPECT_EQ(dict()["twice"], c.later);
    }
}

// CRLF, a lone CR and a lone LF each become one "$$$", and recovery always writes CRLF, so a round
// trip evens out line breaks rather than restoring them. LF followed by CR is two breaks, hence
// six dollar signs.
TEST(LocalizedUtil, LineBreaksAndChineseText) {
    const struct {
        const char* in;
        const char* replaced;
        const char* recovered;
    } lines[] = {
        {"a\r\nb\nc", "a$$$b$$$c", "a\r\nb\r\nc"},
        {"a\rb\n\rc", "a$$$b$$$$$$c", "a\r\nb\r\n\r\nc"},
        {"plain", "plain", "plain"},
    };
    for (const auto& c : lines) {
        EXPECT_EQ(LocalizedUtil::ReplaceNewLine(c.in), c.replaced);
        EXPECT_EQ(LocalizedUtil::RecoverNewLine(LocalizedUtil::ReplaceNewLine(c.in)), c.recovered);
    }
    // The accepted range runs from U+4E00 to U+9FA5, both ends included. The overlong bytes F0 84
    // B8 AD would give U+4E2D if their bits were merely joined, so the decoder has to refuse that
    // form.
    const struct {
        const char* text;
        bool chinese;
    } scripts[] = {
        {"hello", false},
        {"开始", true},
        {"abc中def", true},
        {"\u4e00", true},
        {"\u9fa5", true},
        {"\u9fa6", false},  // just past the block
        {"\u3400", false},
        {"カタカナ", false},
        {"\xE4\xB8", false},          // a cut-off sequence
        {"\xF0\x84\xB8\xAD", false},  // 中 in an overlong four-byte form is not text
    };
    for (const auto& c : scripts) EXPECT_EQ(LocalizedUtil::ContainChinese(c.text), c.chinese) << c.text;
}

// The shipped tables: both parse, hold the same keys, no empty text, the same placeholders.
TEST(ShippedStringTables, EnglishAndChineseMatch) {
    const fs::path resources = fs::path(RUNAWAY_SOURCE_DIR) / "assets/Resources";
    std::map<std::string, VelmoPlugin::Data::Json::JObjectPtr> tables;
    for (const char* lang : {"en", "zh"}) {
        std::ifstream in(resources / lang / "Localization/Strings.json", std::ios::binary);
        ASSERT_TRUE(in) << lang;
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        tables[lang] = VelmoPlugin::Data::Json::JObject::Parse(text);
        // An ASSERT, because the tables are dereferenced below.
        ASSERT_NE(tables[lang], nullptr) << lang;
    }
    EXPECT_EQ(tables["en"]->Keys(), tables["zh"]->Keys());
    const std::regex placeholder(R"(\{\d+\})");
    for (const std::string& key : tables["en"]->Keys()) {
        // A multiset ignores order but counts repeats: "{0} of {1}" matches "{1}: {0}", while
        // "{0}{0}" does not match "{0}". Translations may thus reorder placeholders but not drop
        // one.
        std::multiset<std::string> found[2];
        int i = 0;
        for (const char* lang : {"en", "zh"}) {
            // Kept in a named variable because the regex iterator points into the string while it
            // runs.
            const std::string text = tables[lang]->GetItem(key)->ToString();
            EXPECT_FALSE(text.empty()) << lang << " " << key;
            for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it)
                found[i].insert(it->str());
            ++i;
        }
        EXPECT_EQ(found[0], found[1]) << key;
    }
}

}  // namespace
