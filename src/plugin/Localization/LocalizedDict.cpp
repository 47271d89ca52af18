#include "plugin/Localization/LocalizedDict.h"

#include <algorithm>
#include <vector>

#include "platform/core/Log.h"
#include "plugin/Data/Json/Json.h"
#include "plugin/Localization/LResources.h"
#include "plugin/Localization/LocalizedUtil.h"

namespace VelmoPlugin::Localization {
namespace {

// The member names of the top-level object in document order, repeats included: the document
// model keeps one member per name (the later), but a table that names a key twice must still
// be reported. Empty when the text does not scan as expected; the caller then uses the model's order.
std::vector<std::string> memberNamesInOrder(std::string_view text, const Data::Json::JObject& table) {
    std::vector<std::string> names;
    int depth = 0;
    bool expectKey = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {  // the reader takes names and texts in either quotes
            const std::size_t start = i++;
            while (i < text.size() && text[i] != c) i += text[i] == '\\' ? 2 : 1;
            if (i >= text.size()) return {};
            if (depth == 1 && expectKey) {
                Data::Json::JTokenPtr literal =
                    Data::Json::JToken::OptParse("[" + std::string(text.substr(start, i - start + 1)) + "]", nullptr);
                if (!literal || literal->Count() != 1) return {};
                names.push_back(literal->GetItem(0)->ToString());
                expectKey = false;
            }
        } else if (c == '/' && i + 1 < text.size() && (text[i + 1] == '/' || text[i + 1] == '*')) {
            const bool line = text[i + 1] == '/';
            const std::size_t end = line ? text.find('\n', i + 2) : text.find("*/", i + 2);
            if (end == std::string_view::npos) break;
            i = line ? end : end + 1;
        } else if (c == '{' || c == '[') {
            ++depth;
            expectKey = c == '{' && depth == 1;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 1) {
            expectKey = true;
        }
    }
    // Every name must be one of the model's, and every one of the model's must be there.
    std::size_t known = 0;
    for (const std::string& name : names) {
        if (table.GetItem(name)->IsNone()) return {};
        ++known;
    }
    for (const std::string& key : table.Keys())
        if (std::find(names.begin(), names.end(), key) == names.end()) return {};
    return known == names.size() ? names : std::vector<std::string>{};
}

}  // namespace

LocalizedDict& LocalizedDict::Ins() {
    static LocalizedDict instance;
    return instance;
}

void LocalizedDict::Load(std::string_view dictionaryPath) {
    auto asset = LResources::Load<platform::TextAsset>(dictionaryPath, platform::ResourceType::Text);
    if (!asset) {
        platform::Log::error("没有找到当前语言对应的资源" + std::string(dictionaryPath));
        return;
    }
    Data::Json::JObjectPtr table;
    try {
        Data::Json::JTokenPtr token = Data::Json::JToken::Parse(asset->text());
        if (!token) throw Data::Json::JsonException("the file is empty");
        table = token->AsObject();
    } catch (const Data::Json::JsonException& e) {
        // A broken table (a bad update, say) must not take the screen down; keys show instead.
        platform::Log::error("string table " + Localization::ConvertAssetPath(dictionaryPath) +
                             " is not a JSON object: " + e.what());
        return;
    }
    const std::string source = asset->text();
    std::vector<std::string> names = memberNamesInOrder(source, *table);
    if (names.empty()) names = table->Keys();
    for (const std::string& key : names) {
        std::string text = table->GetItem(key)->ToString();
        if (auto it = Dict.find(key); it != Dict.end()) {
            platform::Log::error("发现重复的key" + key + ",将替换该key对应的值");
            it->second = std::move(text);
        } else {
            Dict.emplace(key, std::move(text));
        }
    }
}

std::string LocalizedDict::Lookup(std::string_view key, const LocalizedArgs* args) const {
    std::string text;
    if (auto it = Dict.find(std::string(key)); it != Dict.end()) {
        text = it->second;
        if (args != nullptr && !args->empty()) text = CompositeFormat(text, *args);
    }
    if (text.empty()) {
        platform::Log::error("没有找到相应的本地化字符串:" + std::string(key));
        return std::string(key);
    }
    return LocalizedUtil::RecoverNewLine(text);
}

std::string LocalizedDict::Localized(std::string_view key) const { return Lookup(key, nullptr); }

std::string LocalizedDict::Localized(std::string_view key, const LocalizedArgs& args) const {
    return Lookup(key, &args);
}

}  // namespace VelmoPlugin::Localization
