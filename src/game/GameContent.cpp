#include "game/GameContent.h"

#include <map>

#include "platform/assets/Model.h"
#include "platform/assets/Resources.h"
#include "platform/audio/AudioClip.h"

namespace game {
namespace {

std::map<std::string, std::shared_ptr<const platform::Model>>& models() {
    static std::map<std::string, std::shared_ptr<const platform::Model>> m;
    return m;
}
std::map<std::string, std::shared_ptr<const platform::AudioClip>>& sounds() {
    static std::map<std::string, std::shared_ptr<const platform::AudioClip>> s;
    return s;
}
bool clockSeed = false;

}  // namespace

void setSeedFromClock(bool fromClock) { clockSeed = fromClock; }
bool seedFromClock() { return clockSeed; }

std::filesystem::path GameContent::modelsDir() { return platform::Resources::assetsRoot() / "models"; }
std::filesystem::path GameContent::soundsDir() { return platform::Resources::assetsRoot() / "sounds"; }

std::shared_ptr<const platform::Model> GameContent::model(const std::string& relativePath) {
    auto& cache = models();
    auto it = cache.find(relativePath);
    if (it != cache.end()) return it->second;
    auto m = platform::Model::load(modelsDir() / relativePath);
    cache[relativePath] = m;  // a failed load is remembered too: it is logged once
    return m;
}

std::shared_ptr<const platform::AudioClip> GameContent::sound(const std::string& fileName) {
    auto& cache = sounds();
    auto it = cache.find(fileName);
    if (it != cache.end()) return it->second;
    std::shared_ptr<const platform::AudioClip> clip = platform::AudioClip::load(soundsDir() / fileName);
    cache[fileName] = clip;
    return clip;
}

const std::vector<std::string>& GameContent::trackPieces() {
    static const std::vector<std::string> pieces = {"track/Patch_Straight.glb",   "track/Patch_CurveLeft.glb",
                                                    "track/Patch_CurveRight.glb", "track/Patch_SCurve.glb",
                                                    "track/Patch_Pits.glb",       "track/Patch_Ramps.glb",
                                                    "track/Patch_CurvePits.glb",  "track/Patch_Bridge.glb"};
    return pieces;
}

const std::vector<std::string>& GameContent::obstacles() {
    static const std::vector<std::string> list = {"items/Hurdle.glb",    "items/SlideBar.glb",  "items/Crate.glb",
                                                  "items/PoliceCar.glb", "items/RoadBlock.glb", "items/Gate.glb"};
    return list;
}

std::vector<std::string> GameContent::allFiles() {
    std::vector<std::string> all = trackPieces();
    all.insert(all.end(), obstacles().begin(), obstacles().end());
    for (const char* f : {"items/Diamond.glb", "items/Magnet.glb", "characters/Prisoner.glb", "characters/BEAR.glb"})
        all.push_back(f);
    return all;
}

void GameContent::preload(const std::string& relativePath) { model(relativePath); }

}  // namespace game
