#include "plugin/Localization/LocalizedDict.h"

#include "platform/core/Log.h"
#include "plugin/Data/Json/Json.h"
#include "plugin/Localization/LResources.h"
#include "plugin/Localization/LocalizedUtil.h"

namespace VelmoPlugin::Localization {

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
    for (const Data::Json::JTokenPtr& member : *table) {
        const std::string& key = member->Name();
        std::string text = member->ToString();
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
