// Packs the game's content into one file, as a phone's package carries it: every file of the
// assets folder, and the UI's fonts (which a desktop takes from the system), under ui/fonts/.
//   pack_assets [ASSETS_DIR] OUT.zip     (default ASSETS_DIR: the game's assets folder)
// The game reads it with --assets OUT.zip, the folder no longer needed.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/assets/PackageSource.h"
#include "platform/assets/Resources.h"
#include "platform/core/AssetSource.h"
#include "platform/ui/UiFonts.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc < 2 || argc > 3 || std::string(argv[1]) == "--help") {
        std::fprintf(stderr, "usage: pack_assets [ASSETS_DIR] OUT.zip\n");
        return 2;
    }
    const fs::path folder = argc == 3 ? fs::path(argv[1]) : platform::Resources::assetsRoot();
    const fs::path out = argv[argc - 1];
    std::vector<platform::PackageSource::Extra> extras;
    for (const fs::path& font : platform::UiFonts::systemFiles()) {
        std::error_code ec;
        if (fs::is_regular_file(font, ec))
            extras.push_back({"ui/fonts/" + font.filename().string(), font});
        else
            std::fprintf(stderr, "pack_assets: font %s not found; the package goes without it\n", font.c_str());
    }
    std::string error;
    if (!platform::PackageSource::pack(folder, extras, out, error)) {
        std::fprintf(stderr, "pack_assets: %s\n", error.c_str());
        return 1;
    }
    auto check = platform::PackageSource::open(out, error);
    if (!check) {
        std::fprintf(stderr, "pack_assets: the package written does not read back: %s\n", error.c_str());
        return 1;
    }
    std::printf("pack_assets: %s from %s\n", check->describe().c_str(), folder.c_str());
    return 0;
}
