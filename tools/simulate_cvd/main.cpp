// Writes how a screenshot looks to a red-green colour-blind eye, protanopia and deuteranopia,
// beside it: IN.png -> OUT-protanopia.png and OUT-deuteranopia.png.
//
//   simulate_cvd IN.png OUT
#include <cstdio>
#include <string>

#include "platform/render/ColourVision.h"
#include "platform/render/Screenshot.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: simulate_cvd IN.png OUT  (writes OUT-protanopia.png, OUT-deuteranopia.png)\n");
        return 2;
    }
    const platform::Image source = platform::Screenshot::readPng(argv[1]);
    if (source.width == 0) {
        std::fprintf(stderr, "simulate_cvd: cannot read %s\n", argv[1]);
        return 1;
    }
    for (auto d : {platform::Deficiency::Protanopia, platform::Deficiency::Deuteranopia}) {
        platform::Image out = source;
        platform::ColourVision::simulate(out, d);
        const std::string path = std::string(argv[2]) + "-" + platform::ColourVision::name(d) + ".png";
        if (!platform::Screenshot::writePng(path, out)) return 1;
        std::printf("simulate_cvd: %s\n", path.c_str());
    }
    return 0;
}
