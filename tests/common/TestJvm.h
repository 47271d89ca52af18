#pragma once
// The one Java VM of a test process, with the Java test plug-in on its class path. A small heap,
// so a test that leaked Java objects would run out of it. With RUNAWAY_JVM_LAUNCHED=1 (the
// "Launched." run of the bridge's and the plug-in's tests) it comes the phone's way: a launcher
// thread makes it and attaches the bridge, the test's thread attaches later, and the plug-in's
// classes are found only through the launcher's class loader.
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/nativebridge/JniBridge.h"

namespace testing_support {

inline std::shared_ptr<platform::JniBridge> testJvm(std::string& error) {
    platform::JvmSettings settings;
    settings.classPath = RUNAWAY_TEST_PLUGIN_JAR;
    settings.options = {"-Xmx32m"};
    const char* launched = std::getenv("RUNAWAY_JVM_LAUNCHED");
    if (launched && std::string(launched) == "1") return platform::JniBridge::launched(settings, error);
    return platform::JniBridge::embedded(settings, error);
}

}  // namespace testing_support
