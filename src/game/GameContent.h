#pragma once
// The game scene's content files, loaded once per engine (the current one) and shared by every
// instance in it.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Model;
class AudioClip;
}  // namespace platform

namespace game {

struct GameContent {
    static std::filesystem::path modelsDir();
    static std::filesystem::path soundsDir();
    // Null (with the loader's error in the log) when the file is missing or malformed.
    static std::shared_ptr<const platform::Model> model(const std::string& relativePath);
    static std::shared_ptr<const platform::AudioClip> sound(const std::string& fileName);

    static const std::vector<std::string>& trackPieces();
    static const std::vector<std::string>& obstacles();

    // Loads everything, one file per step, for the scene's background load.
    static std::vector<std::string> allFiles();
    static void preload(const std::string& relativePath);
};

}  // namespace game
