/*
 * Turns the runner's options into a working engine. makeGameEngine() settles the data directory,
 * opens the settings there, applies the options, registers the scenes and installs the plug-in.
 * mountAssets() and seedSession() are separate steps for the caller: the first must come before
 * content is read, the second needs the finished engine and replaces the seed it was made with.
 */
#include "game/GameEngine.h"

#include <filesystem>
#include <random>

#include "game/Scenes.h"
#include "platform/assets/PackageSource.h"
#include "platform/assets/Resources.h"
#include "platform/core/AssetSource.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/nativebridge/DesktopPlugin.h"
#include "platform/nativebridge/JavaBridge.h"
#include "platform/nativebridge/JniBridge.h"
#include "platform/nativebridge/UiAdPresenter.h"
#include "platform/scene/Engine.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/UiSystem.h"
#include "session/Classic.h"
#include "session/StatusKeys.h"

namespace game {

void installPlugin(const std::string& choice, platform::Engine& engine) {
    // "jvm:plugin.jar" gives the class path "plugin.jar"; a choice without the prefix, even an
    // unknown one, gets the desktop plug-in.
    if (choice.starts_with("jvm:")) {
        platform::JvmSettings settings;
        settings.classPath = choice.substr(4);
        std::string error;
        if (auto jvm = platform::JniBridge::embedded(settings, error)) {
            platform::JavaBridge::install(std::move(jvm));
            return;
        }
        platform::Log::error("[Client] the Java plug-in cannot start (" + error + "); using the desktop plug-in");
    }
    auto desktop = platform::DesktopPlugin::create(&engine);
    // Has to come before install(), which takes the pointer over by move.
    desktop->setPresenter(std::make_shared<platform::UiAdPresenter>(engine));
    platform::JavaBridge::install(std::move(desktop));
}

uint64_t entropySeed() {
    std::random_device device;
    // The first draw fills the high 32 bits and the second the low ones: draws of 1 and 2 give
    // 0x100000002.
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}

uint64_t seedSession(platform::Engine& engine, const RunnerOptions& o) {
    const uint64_t seed = o.seedGiven ? static_cast<uint64_t>(o.seed) : entropySeed();
    engine.random().setSeed(seed);
    if (!o.seedGiven) platform::Log::info("session seed " + std::to_string(seed) + " (replay it with --seed)");
    return seed;
}

bool mountAssets(const RunnerOptions& o, std::string& error) {
    if (o.assetsPackage.empty()) {
        // The folder is read where the resources find it, as files.
        platform::AssetFiles::unmount();
        platform::Log::info("Assets: folder " + platform::Resources::assetsRoot().string());
        return true;
    }
    auto package = platform::PackageSource::open(o.assetsPackage, error);
    // Returns before mount(), so a package that cannot be opened leaves the source mounted earlier
    // in place.
    if (!package) return false;
    platform::AssetFiles::mount(package, o.assetsPackage);
    platform::Log::info("Assets: " + package->describe());
    return true;
}

std::unique_ptr<platform::Engine> makeGameEngine(const RunnerOptions& o, std::string& dataDir) {
    dataDir = o.dataDir.empty() ? defaultDataDir() : o.dataDir;
    std::error_code ec;
    // With an error code this does not throw, and a directory that already exists is no error.
    std::filesystem::create_directories(dataDir, ec);
    platform::Paths::setPersistentDataPath(dataDir);
    auto engine = std::make_unique<platform::Engine>(
        std::make_unique<platform::SettingsStore>(dataDir + "/settings.db", 2000, session::transientKeys()));
    engine->time().fixedDeltaTime = static_cast<float>(o.fixedStep);
    // Applied whether or not a seed was given, so the generator starts the same way each time
    // until seedSession() draws a fresh one.
    engine->random().setSeed(o.seed);
    engine->input().screenWidth = o.screenWidth;
    engine->input().screenHeight = o.screenHeight;
    engine->input().touchOnly = o.touch;
    // Comes before any scene is built, since buildGameScene and GameContent::allFiles() choose
    // their pickups by classicMode().
    session::setClassicOption(o.classic);
    engine->system<platform::UiSystem>().setSafeArea({o.safeArea[0], o.safeArea[1], o.safeArea[2], o.safeArea[3]});
    registerScenes(*engine);
    installPlugin(o.plugin, *engine);
    return engine;
}

}  // namespace game
