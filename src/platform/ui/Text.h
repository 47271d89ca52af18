#pragma once
// The engine's UI text element is the toolkit's label; the name stays for scripts that only set
// what a text says.
#include "platform/ui/Label.h"

namespace platform {
using Text = Label;
}  // namespace platform
