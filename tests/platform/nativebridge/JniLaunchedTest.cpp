// The bridge as a phone gets it: a launcher's thread made the VM and attached the bridge, the
// game's thread comes later, and the plug-in's classes live only in the launcher's class loader
// (the VM's own class path holds none of ours).
#include <gtest/gtest.h>

#include <thread>

#include "common/TestJvm.h"
#include "platform/core/Log.h"
#include "platform/nativebridge/JniBridge.h"

using platform::JavaArg;
using platform::JavaArgs;
using platform::JavaReturn;

TEST(JniLaunched, ClassesComeThroughTheLaunchersClassLoaderOnEveryThread) {
    if (platform::JniBridge::vmStarted() && !platform::JniBridge::lookupThroughClassLoader())
        GTEST_SKIP() << "this process runs an embedded VM already (run it on its own, as ctest does)";
    platform::JvmSettings settings;
    settings.classPath = RUNAWAY_TEST_PLUGIN_JAR;
    std::string error;
    auto bridge = platform::JniBridge::launched(settings, error);
    ASSERT_TRUE(bridge) << error;
    EXPECT_TRUE(platform::JniBridge::lookupThroughClassLoader());

    auto system = bridge->findClass("java.lang.System");
    ASSERT_TRUE(system);
    const JavaArgs key{JavaArg("java.class.path")};
    EXPECT_EQ(bridge->callStatic(system, "getProperty", key, JavaReturn::String()).text("<failed>"), "")
        << "nothing of ours on the system class path";
    // Asked the system's way (no class loader of ours), the plug-in is not there at all.
    platform::CaptureLogSink log;
    auto klass = bridge->findClass("java.lang.Class");
    const JavaArgs name{JavaArg("com.velmo.NativePluginBase")};
    EXPECT_FALSE(bridge->callStatic(klass, "forName", name, JavaReturn::Object("java.lang.Class")).ok);
    EXPECT_TRUE(log.contains("ClassNotFoundException"));

    // This thread (the game's) and one the VM has never seen both find it and call it.
    for (int t = 0; t < 2; ++t) {
        auto use = [&] {
            auto plugin = bridge->findClass("com.velmo.NativePluginBase");
            ASSERT_TRUE(plugin);
            auto ins = bridge->callStatic(plugin, "ins", {}, JavaReturn::Object("com.velmo.NativePluginBase")).object();
            ASSERT_TRUE(ins);
            const JavaArgs text{JavaArg("über ✓")};
            EXPECT_EQ(bridge->call(ins, "echo", text, JavaReturn::String()).text("<failed>"), "über ✓");
        };
        if (t == 0) {
            use();
        } else {
            std::thread other(use);
            other.join();
        }
    }
    // Asked again, the launcher's VM serves again.
    EXPECT_EQ(platform::JniBridge::launched(settings, error), bridge);
}
