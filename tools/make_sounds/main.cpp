// Synthesises the game's sound effects (16-bit mono WAV; the mixer pans them) and its two
// music loops (stereo Ogg Vorbis) deterministically:
//
//   make_sounds [OUTPUT_DIR]     (default assets/sounds)
//
// Loops join without a click: the footsteps and the siren run whole numbers of periods, and
// the music is rendered round a circular buffer one loop long.
#include <cstdio>
#include <filesystem>

#include "Effects.h"
#include "Music.h"
#include "Synth.h"

int main(int argc, char** argv) {
    std::filesystem::path out = argc > 1 ? argv[1] : "assets/sounds";
    std::filesystem::create_directories(out);
    int written = 0, wanted = 0;
    sounds::makeEffects([&](const char* name, const sounds::Samples& s) {
        ++wanted;
        if (sounds::writeWav(out / name, s, sounds::kEffectRate)) ++written;
    });
    // Vorbis quality 0.1 (about 80 kbit/s): the loops stay well under a megabyte each.
    for (auto [name, music] :
         {std::pair{"music_game.ogg", sounds::runMusic()}, std::pair{"music_menu.ogg", sounds::menuMusic()}}) {
        ++wanted;
        if (sounds::writeOgg(out / name, music, sounds::kMusicRate, 0.1f)) ++written;
    }
    std::printf("make_sounds: %d files under %s\n", written, out.string().c_str());
    return written == wanted ? 0 : 1;
}
