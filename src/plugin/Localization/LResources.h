#pragma once
// The asset loader with per-language paths: every path first goes through
// Localization::ConvertAssetPath ("ui/title" → "en/ui/title"), then to the loader's operation of
// the same name. Caches and downloaded files are the loader's own, under the converted path.
#include <memory>
#include <string_view>

#include "plugin/Localization/Localization.h"
#include "plugin/Update/UResources.h"

namespace VelmoPlugin::Localization {

class LResources {
public:
    static const Update::FileInfo* ReqFile(std::string_view path) {
        return Update::UResources::ReqFile(Localization::ConvertAssetPath(path));
    }
    static Update::AssetPtr Load(std::string_view path, platform::ResourceType type = platform::ResourceType::Any) {
        return Update::UResources::Load(Localization::ConvertAssetPath(path), type);
    }
    // The asset cast to T; null when it is not one.
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path, platform::ResourceType type) {
        return std::dynamic_pointer_cast<T>(Load(path, type));
    }
    static void LoadAsync(std::string_view path, platform::ResourceType type, Update::LoadCallback callback) {
        Update::UResources::LoadAsync(Localization::ConvertAssetPath(path), type, std::move(callback));
    }
    static void LoadAsync(std::string_view path, Update::LoadCallback callback) {
        LoadAsync(path, platform::ResourceType::Any, std::move(callback));
    }
    static Update::RequestPtr LoadStreamingAsset(std::string_view path) {
        return Update::UResources::LoadStreamingAsset(Localization::ConvertAssetPath(path));
    }
    static void LoadStreamingAssetAsync(std::string_view path, Update::RequestCallback callback) {
        Update::UResources::LoadStreamingAssetAsync(Localization::ConvertAssetPath(path), std::move(callback));
    }
};

}  // namespace VelmoPlugin::Localization
