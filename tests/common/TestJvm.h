#pragma once
// The one Java VM of a test process, with the Java test plug-in on its class path. A small heap,
// so a test that leaked Java objects would run out of it.
#include <memory>
#include <string>

#include "platform/nativebridge/JniBridge.h"

namespace testing_support {

inline std::shared_ptr<platform::JniBridge> testJvm(std::string& error) {
    platform::JvmSettings settings;
    settings.classPath = RUNAWAY_TEST_PLUGIN_JAR;
    settings.options = {"-Xmx32m"};
    return platform::JniBridge::embedded(settings, error);
}

}  // namespace testing_support
