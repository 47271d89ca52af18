// LeakSanitizer's end-of-process check cannot walk a running Java VM (its tracer faults on the
// VM's protected pages), so a test process that started one skips that check; every other
// process keeps it. The VM's own allocations are not ours to check anyway.
#include "platform/nativebridge/JniBridge.h"

extern "C" int __lsan_is_turned_off() { return platform::JniBridge::vmStarted() ? 1 : 0; }
