/*
 * Finds the game's models and sounds and keeps them once read. model() and sound() look in the
 * current engine's ContentCache first and read the file on a miss, so later callers share the
 * cached object. The shared pointers they hand out also decide how long it lives: releaseMemory()
 * drops an entry when nobody outside the cache holds it. allFiles() names the models that
 * preload() can put in the cache one at a time, before the scene asks for them.
 */
#include "game/GameContent.h"

#include <map>

#include "frontend/Outfits.h"
#include "platform/assets/Model.h"
#include "platform/assets/Resources.h"
#include "platform/audio/AudioClip.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"
#include "platform/scene/Engine.h"
#include "session/Classic.h"

namespace game {
namespace {

// The loaded files of one engine: engines in one process (tests, benchmarks) each load their own.
struct ContentCache final : platform::EngineSystem {
    explicit ContentCache(platform::Engine&) {}
    std::map<std::string, std::shared_ptr<const platform::Model>> models;
    std::map<std::string, std::shared_ptr<const platform::AudioClip>> sounds;

    // What only the cache still holds belongs to no scene being shown, and no source plays it:
    // it is read again from the content when a scene asks for it.
    Released releaseMemory() override {
        // A count of 1 is the map's own pointer; a copy held elsewhere makes it 2 and the entry
        // stays. Null entries stay too, so a file that failed to load is not tried again after a
        // release.
        Released r;
        int models_ = 0, sounds_ = 0;
        for (auto it = models.begin(); it != models.end();) {
            if (it->second && it->second.use_count() == 1) {
                r.bytes += modelBytes(*it->second);
                ++models_;
                it = models.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = sounds.begin(); it != sounds.end();) {
            if (it->second && it->second.use_count() == 1) {
                r.bytes += it->second->bytes();
                ++sounds_;
                it = sounds.erase(it);
            } else {
                ++it;
            }
        }
        if (models_ + sounds_ > 0)
            r.what = "content: " + std::to_string(models_) + " models, " + std::to_string(sounds_) + " sounds";
        return r;
    }

    // Adds up vertex, index and texture data for the release report. Positions count twice to take
    // in a normal for each; null meshes and materials without an image add nothing.
    static size_t modelBytes(const platform::Model& m) {
        size_t n = 0;
        for (const auto& mesh : m.meshes)
            if (mesh)
                n += mesh->positions.size() * sizeof(platform::Vector3) * 2 +
                     mesh->uvs.size() * sizeof(platform::Vector2) + mesh->colors.size() * sizeof(platform::Color) +
                     mesh->indices.size() * sizeof(uint32_t);
        for (const auto& material : m.materials)
            if (material && material->textureImage()) n += material->textureImage()->pixels.size();
        return n;
    }
};

// Without an engine nothing is kept.
ContentCache* cache() {
    platform::Engine* engine = platform::Engine::current();
    return engine ? &engine->system<ContentCache>() : nullptr;
}

}  // namespace

std::filesystem::path GameContent::modelsDir() { return platform::Resources::assetsRoot() / "models"; }
std::filesystem::path GameContent::soundsDir() { return platform::Resources::assetsRoot() / "sounds"; }

std::shared_ptr<const platform::Model> GameContent::model(const std::string& relativePath) {
    ContentCache* c = cache();
    if (c) {
        auto it = c->models.find(relativePath);
        if (it != c->models.end()) return it->second;
    }
    auto m = platform::Model::load(modelsDir() / relativePath);
    if (c) c->models[relativePath] = m;  // a failed load is remembered too: it is logged once
    return m;
}

std::shared_ptr<const platform::AudioClip> GameContent::sound(const std::string& fileName) {
    ContentCache* c = cache();
    if (c) {
        auto it = c->sounds.find(fileName);
        if (it != c->sounds.end()) return it->second;
    }
    std::shared_ptr<const platform::AudioClip> clip = platform::AudioClip::load(soundsDir() / fileName);
    if (c) c->sounds[fileName] = clip;
    return clip;
}

const std::vector<std::string>& GameContent::trackPieces() {
    // buildGameScene fills the patch pool in this order, so moving a name changes the pool index
    // of its neighbours.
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

// Gathers names and reads nothing: 8 pieces, 6 obstacles and 4 more models make 18, or 20 outside
// classic mode, plus one if the outfit has a hat. Sounds are not listed; sound() reads them when
// first asked.
std::vector<std::string> GameContent::allFiles() {
    std::vector<std::string> all = trackPieces();
    all.insert(all.end(), obstacles().begin(), obstacles().end());
    for (const char* f : {"items/Diamond.glb", "items/Magnet.glb", "characters/Prisoner.glb", "characters/BEAR.glb"})
        all.push_back(f);
    // Matches the test in buildGameScene, which makes no templates for these two in classic mode.
    // Change both together, or a pickup is read only while the scene is in use.
    if (!session::classicMode())
        for (const char* f : {"items/Shield.glb", "items/DoubleDiamonds.glb"}) all.push_back(f);
    // The worn outfit's hat; another is read when the menu's outfits page asks for it.
    if (const char* hat = frontend::Outfits::all()[static_cast<size_t>(frontend::Outfits::chosen())].hat)
        all.push_back(hat);
    return all;
}

// The returned pointer is dropped, which leaves the cache as sole holder: a releaseMemory() before
// anyone takes the model discards it, and the next request reads the file again.
void GameContent::preload(const std::string& relativePath) { model(relativePath); }

}  // namespace game
