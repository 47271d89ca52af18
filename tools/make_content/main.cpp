// Generates the game's content deterministically: track pieces, obstacle templates, the diamond
// and the power-ups, the runner, its hats and the enemy, as glTF under the given folder (default: assets).
//
//   make_content [OUTPUT_DIR]
#include <cstdio>
#include <filesystem>

#include "Content.h"
#include "platform/core/Log.h"

int main(int argc, char** argv) {
    std::filesystem::path out = argc > 1 ? argv[1] : "assets";
    platform::CaptureLogSink log;
    int n = content::writeTrackPieces(out / "models" / "track");
    n += content::writeItems(out / "models" / "items");
    n += content::writeCharacters(out / "models" / "characters");
    n += content::writeHats(out / "models" / "characters");
    size_t errors = log.count(platform::LogLevel::Error);
    std::printf("make_content: %d files under %s, %zu errors\n", n, out.string().c_str(), errors);
    return errors ? 1 : 0;
}
