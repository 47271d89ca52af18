#pragma once
// The Java bridge over a Java VM (JNI). On Android it takes the VM that the app's glue provides;
// on the desktop it can start one embedded VM per process from OpenJDK's libjvm (found at build
// time; $RUNAWAY_LIBJVM replaces it), with the bridge's own classes and the caller's class path.
//
// Every JNI call is checked for a pending Java exception, which is cleared and logged, never
// left pending; every call runs inside its own local-reference frame, so no local reference
// outlives it. Text crosses as UTF-16 (never the VM's "modified UTF-8"), so any UTF-8 the game
// sends arrives intact and anything Java sends back arrives as valid UTF-8.
//
// Proxies are java.lang.reflect.Proxy objects whose handler (com.runaway.bridge.
// NativeInvocationHandler) forwards to C++ by id; Java may call them on any thread. Threads that
// are not Java threads are attached on their first call and detached when they end.
#include <memory>
#include <string>
#include <vector>

#include "platform/nativebridge/JavaBridge.h"

namespace platform {

struct JvmSettings {
    // The plug-in's classes (":"-separated), besides the bridge's own jar.
    std::string classPath;
    // Extra VM options ("-Xmx32m"); $RUNAWAY_JVM_OPTIONS adds more (space-separated).
    std::vector<std::string> options;
};

class JniBridge : public JavaBridge {
public:
    // The process's embedded VM, started on the first call (a VM cannot be started twice in one
    // process: later calls get a bridge over the same VM, and a different class path is logged
    // and ignored). Null with `error` when no VM can be started.
    static std::shared_ptr<JniBridge> embedded(const JvmSettings& settings, std::string& error);
    // Over a VM someone else started (Android: the JavaVM* of the app's glue, passed as void*).
    // Called on the launcher's thread: its context class loader (the app's, on Android) is kept,
    // and every class is looked up through it from then on, from any thread, the game's own
    // native thread included (whose FindClass would see only the system's classes).
    static std::shared_ptr<JniBridge> attach(void* javaVm, std::string& error);
    // The phone's path on the desktop: a launcher thread makes the VM with nothing of ours on
    // the system class path, a class loader over the bridge's jar and `settings.classPath` as
    // the app's, attaches through `attach` and leaves; the calling thread (the game's) attaches
    // on its first call. Null with `error` when a VM runs already or none can be made.
    static std::shared_ptr<JniBridge> launched(const JvmSettings& settings, std::string& error);
    // Classes are looked up through a captured class loader.
    static bool lookupThroughClassLoader();

    ~JniBridge() override;

    std::string_view name() const override { return "jni"; }
    JavaObjectPtr findClass(std::string_view className) override;
    JavaResult callStatic(const JavaObjectPtr& cls, std::string_view method, std::span<const JavaArg> args,
                          const JavaReturn& ret) override;
    JavaResult call(const JavaObjectPtr& object, std::string_view method, std::span<const JavaArg> args,
                    const JavaReturn& ret) override;
    JavaObjectPtr newProxy(std::string_view interfaceName, std::shared_ptr<JavaProxyHandler> handler) override;

    // Proxies whose C++ side is still alive (for leak checks).
    static size_t liveProxies();
    // Whether this process has a Java VM (embedded or attached).
    static bool vmStarted();

private:
    JniBridge() = default;
};

}  // namespace platform
