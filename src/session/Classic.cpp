/*
 * Joins a flag held in memory with the stored setting; either one suffices.
 */
#include "session/Classic.h"

#include "platform/store/Store.h"

namespace session {

namespace {
bool option = false;
}

bool classicMode() { return option || platform::Store::getInt(key::ClassicMode, 0) != 0; }

void setClassicOption(bool on) { option = on; }

}  // namespace session
