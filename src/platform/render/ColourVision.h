#pragma once
// How colours look to a red-green colour-blind eye, for checking content and screenshots: the
// simulation of Machado, Oliveira and Fernandes (2009) at full severity, applied to linear RGB,
// and the CIE 1976 colour difference to say how far apart two colours look.
#include "platform/render/Color.h"

namespace platform {

struct Image;

enum class Deficiency { Protanopia, Deuteranopia };

class ColourVision {
public:
    // An sRGB colour as seen with the deficiency (alpha kept).
    static Color simulate(const Color& srgb, Deficiency d);
    // Every pixel of an image, in place.
    static void simulate(Image& image, Deficiency d);
    // CIE76 difference of two sRGB colours (about 2.3 is just noticeable; 20 and more reads as
    // another colour at a glance).
    static float deltaE(const Color& a, const Color& b);
    static const char* name(Deficiency d) { return d == Deficiency::Protanopia ? "protanopia" : "deuteranopia"; }
};

}  // namespace platform
