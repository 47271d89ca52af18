// The only file besides JniText.cpp that sees jni.h.
#include "platform/nativebridge/JniBridge.h"

#include <dlfcn.h>
#include <jni.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/nativebridge/JniText.h"

#ifndef RUNAWAY_LIBJVM
// Build-time path of libjvm, used by createVm() when the environment variable of the same name is
// unset or empty.
#define RUNAWAY_LIBJVM ""
#endif
#ifndef RUNAWAY_BRIDGE_JAR
// Build-time path of the bridge's jar, with the same rule in fullClassPath().
#define RUNAWAY_BRIDGE_JAR ""
#endif

namespace platform {

namespace {

// Written with dots, because lookUpClass() passes it to loadClass as it is and converts it for
// FindClass. The Java class must offer the static newProxy and the native dispatch that prepare()
// binds.
constexpr const char* kHandlerClass = "com.runaway.bridge.NativeInvocationHandler";

// What the bridge keeps of the VM: the classes and methods it needs for every call.
struct Vm {
    JavaVM* vm = nullptr;
    // Set by embedded() alone. A VM made by launched() comes in through attach() and leaves this
    // false.
    bool embedded = false;
    // The caller's class path without the bridge's jar, as embedded() compares it with later
    // settings.
    std::string classPath;
    jclass handlerClass = nullptr;
    jmethodID newProxy = nullptr;
    // Global references, since local ones belong to one thread and end with it. Holding the
    // classes also keeps the method ids below valid.
    jclass stringClass = nullptr, integerClass = nullptr, longClass = nullptr, booleanClass = nullptr;
    jmethodID intValue = nullptr, longValue = nullptr, booleanValue = nullptr, toString = nullptr;
    // The class loader of the thread that attached (on Android the launcher's, which sees the
    // app's classes; a thread attached from native code sees only the system's): every class is
    // looked up through it, from any thread. Null: FindClass.
    jobject classLoader = nullptr;
    jmethodID loadClass = nullptr;
};
std::mutex vmMutex;
Vm vmState;  // written once under vmMutex, read-only afterwards

// Proxies by id: Java holds only the number, so a proxy whose C++ side has gone finds nothing.
std::mutex proxyMutex;
// newProxy() adds an entry and ~JniProxy removes it; dispatch() runs on Java's threads, hence the
// mutex.
std::unordered_map<jlong, std::shared_ptr<JavaProxyHandler>> proxies;
// Starts at 1, so the default id 0 of a JniProxy matches no entry.
std::atomic<jlong> nextProxyId{1};

// Detaches, when the thread ends, a thread that the bridge attached.
struct ThreadAttachment {
    // Stays null on threads that were attached by other means, and those are not detached here.
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local ThreadAttachment attachment;

// Gives the calling thread's JNIEnv, attaching the thread when needed. A JNIEnv is valid on its
// own thread only, so it is asked for each time instead of being stored.
JNIEnv* envFor(JavaVM* vm) {
    if (!vm) return nullptr;
    void* env = nullptr;
    const jint got = vm->GetEnv(&env, JNI_VERSION_1_6);
    if (got == JNI_OK) return static_cast<JNIEnv*>(env);
    // Detached is the one failure that attaching can cure; others, such as an unsupported version,
    // give null.
    if (got != JNI_EDETACHED) return nullptr;
    JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("runaway-native"), nullptr};
    if (vm->AttachCurrentThread(&env, &args) != JNI_OK) return nullptr;
    // Marks this thread for detaching at its end. Without that, the VM would go on counting a
    // finished thread as attached.
    attachment.vm = vm;
    return static_cast<JNIEnv*>(env);
}
JNIEnv* env() { return envFor(vmState.vm); }

// Clears a pending exception and describes it; false when none was pending.
bool takeException(JNIEnv* e, std::string& what) {
    if (!e->ExceptionCheck()) return false;
    jthrowable t = e->ExceptionOccurred();
    // Has to come before toString is called: JNI permits few calls while an exception is pending.
    e->ExceptionClear();
    what = "a Java exception";
    // toString is null until prepare() has found it; the general text stands until then.
    if (t && vmState.toString) {
        auto s = static_cast<jstring>(e->CallObjectMethod(t, vmState.toString));
        // toString can throw as well; that second exception is cleared and the general text kept.
        if (e->ExceptionCheck()) {
            e->ExceptionClear();
        } else if (s) {
            what = jni::fromJava(e, s);
            e->DeleteLocalRef(s);
        }
    }
    if (t) e->DeleteLocalRef(t);
    return true;
}

// "com.example.Thing" becomes "com/example/Thing": JNI signatures and FindClass want slashes,
// while ClassLoader.loadClass wants dots.
std::string slashed(std::string_view dotted) {
    std::string s(dotted);
    for (char& c : s)
        if (c == '.') c = '/';
    return s;
}

// Gives the JNI descriptor of one type. An Object of class "com.example.Thing" gives
// "Lcom/example/Thing;"; the class name is ignored for the other types.
std::string typeSignature(JavaType t, std::string_view className) {
    switch (t) {
        case JavaType::Void: return "V";
        case JavaType::Boolean: return "Z";
        case JavaType::Int: return "I";
        case JavaType::Long: return "J";
        case JavaType::String: return "Ljava/lang/String;";
        case JavaType::Object: return "L" + slashed(className) + ";";
    }
    return "V";
}

// A global reference with what the bridge learnt about it: its class and the method ids used.
struct JniRef : JavaObject {
    jobject ref = nullptr;  // global
    // For a class this is the same reference as `ref`, not a second one.
    jclass cls = nullptr;   // global: the object's class, or the class itself
    bool isClass = false;
    std::string className;  // dotted, for the log
    // One object may be called from several threads, and each call may add to the cache.
    std::mutex methodsMutex;
    // Keyed by name plus signature, so overloads have entries of their own.
    std::map<std::string, jmethodID, std::less<>> methods;
    ~JniRef() override {
        // The last holder may let go on a thread Java has not seen, so env() may attach it here.
        // With no environment the references cannot be released.
        JNIEnv* e = env();
        if (!e) return;
        if (ref) e->DeleteGlobalRef(ref);
        // findClass() stores one reference in both fields, and it must not be deleted twice.
        if (cls && cls != ref) e->DeleteGlobalRef(cls);
    }
};

struct JniProxy : JniRef {
    jlong id = 0;
    ~JniProxy() override {
        // Runs before the base destructor, so the id is out of the table before the Java object is
        // let go. A dispatch() already under way has its own pointer to the handler.
        std::lock_guard lock(proxyMutex);
        proxies.erase(id);
    }
};

JavaArg argFromJava(JNIEnv* e, jobject o) {
    // JavaArg has no null, so a Java null arrives as empty text.
    if (!o) return JavaArg(std::string());
    if (e->IsInstanceOf(o, vmState.stringClass)) return JavaArg(jni::fromJava(e, static_cast<jstring>(o)));
    // Java passes primitives boxed in the Object array; an Integer 5 becomes the int 5. Types not
    // tested here arrive as their toString text, so a Double 1.5 becomes "1.5".
    if (e->IsInstanceOf(o, vmState.integerClass)) return JavaArg(int32_t{e->CallIntMethod(o, vmState.intValue)});
    if (e->IsInstanceOf(o, vmState.longClass)) return JavaArg(int64_t{e->CallLongMethod(o, vmState.longValue)});
    if (e->IsInstanceOf(o, vmState.booleanClass)) return JavaArg(e->CallBooleanMethod(o, vmState.booleanValue) != 0);
    // If toString throws, `s` is null and the exception stays pending until dispatch() takes it.
    auto s = static_cast<jstring>(e->CallObjectMethod(o, vmState.toString));
    std::string text = s ? jni::fromJava(e, s) : std::string();
    if (s) e->DeleteLocalRef(s);
    return JavaArg(std::move(text));
}

// NativeInvocationHandler.dispatch: a proxy was called, on whatever thread Java chose.
void JNICALL dispatch(JNIEnv* e, jclass, jlong id, jstring method, jobjectArray args) {
    std::shared_ptr<JavaProxyHandler> handler;
    {
        std::lock_guard lock(proxyMutex);
        // Copied under the lock and called after it: the handler may create or release proxies,
        // which takes the same mutex, and the copy keeps it alive if its proxy goes meanwhile.
        if (auto it = proxies.find(id); it != proxies.end()) handler = it->second;
    }
    if (!handler) return;  // its C++ side has let it go
    const std::string name = method ? jni::fromJava(e, method) : std::string();
    JavaArgs converted;
    // A Java invocation handler gets a null array, not an empty one, for a method without
    // parameters.
    const jsize n = args ? e->GetArrayLength(args) : 0;
    for (jsize i = 0; i < n; ++i) {
        jobject o = e->GetObjectArrayElement(args, i);
        converted.push_back(argFromJava(e, o));
        // Released on each round, so a long argument list does not fill the local reference table.
        if (o) e->DeleteLocalRef(o);
        std::string what;
        // Cleared on each round so that the next JNI calls are allowed. The handler is still
        // called, with whatever was read for this argument.
        if (takeException(e, what)) Log::error("[JavaBridge] reading an argument of " + name + ": " + what);
    }
    try {
        handler->invoke(name, converted);
    } catch (const std::exception& ex) {
        // Nothing may unwind through the VM.
        Log::error("[JavaBridge] handler of " + name + " failed: " + ex.what());
    } catch (...) {
        Log::error("[JavaBridge] handler of " + name + " failed");
    }
}

// A class by its dotted name, through the captured class loader when there is one.
jclass lookUpClass(JNIEnv* e, std::string_view dotted) {
    // Returns a local reference. On failure it gives null and leaves the exception pending for the
    // caller to take.
    if (!vmState.classLoader) return e->FindClass(slashed(dotted).c_str());
    jstring name = jni::toJava(e, dotted);
    if (!name) return nullptr;
    auto cls = static_cast<jclass>(e->CallObjectMethod(vmState.classLoader, vmState.loadClass, name));
    e->DeleteLocalRef(name);
    return cls;
}

// The calling thread's context class loader, as a global reference (null when it has none).
bool captureClassLoader(JNIEnv* e) {
    jclass thread = e->FindClass("java/lang/Thread");
    jclass loaderClass = e->FindClass("java/lang/ClassLoader");
    if (!thread || !loaderClass) return false;
    jmethodID current = e->GetStaticMethodID(thread, "currentThread", "()Ljava/lang/Thread;");
    jmethodID context = e->GetMethodID(thread, "getContextClassLoader", "()Ljava/lang/ClassLoader;");
    vmState.loadClass = e->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    // Each step depends on the one before, so a failed lookup passes null down the chain instead
    // of calling through a null id.
    jobject me = current ? e->CallStaticObjectMethod(thread, current) : nullptr;
    jobject loader = me && context ? e->CallObjectMethod(me, context) : nullptr;
    // Set only together with loadClass, so lookUpClass() can test the loader alone.
    if (loader && vmState.loadClass) vmState.classLoader = e->NewGlobalRef(loader);
    if (loader) e->DeleteLocalRef(loader);
    if (me) e->DeleteLocalRef(me);
    e->DeleteLocalRef(thread);
    e->DeleteLocalRef(loaderClass);
    // Having no loader is not an error: attach() goes on, and lookUpClass() falls back to
    // FindClass.
    if (e->ExceptionCheck()) e->ExceptionClear();
    return vmState.classLoader != nullptr;
}

// FindClass returns a local reference that is good on this thread for a limited time; the global
// one lasts until it is deleted. Takes the name with slashes.
jclass globalClass(JNIEnv* e, const char* name) {
    jclass local = e->FindClass(name);
    if (!local) return nullptr;
    auto global = static_cast<jclass>(e->NewGlobalRef(local));
    e->DeleteLocalRef(local);
    return global;
}

// Looks up what every call needs; false (with `error`) when the VM lacks the bridge's classes.
bool prepare(JNIEnv* e, std::string& error) {
    // Runs under vmMutex, from embedded() or attach(). Single failures are not reported on the
    // spot; the check at the end decides for all.
    Vm& v = vmState;
    v.stringClass = globalClass(e, "java/lang/String");
    v.integerClass = globalClass(e, "java/lang/Integer");
    v.longClass = globalClass(e, "java/lang/Long");
    v.booleanClass = globalClass(e, "java/lang/Boolean");
    jclass object = e->FindClass("java/lang/Object");
    if (object) {
        // Found on Object, yet a call through this id runs the actual class's own toString, so it
        // serves exceptions and arguments alike.
        v.toString = e->GetMethodID(object, "toString", "()Ljava/lang/String;");
        e->DeleteLocalRef(object);
    }
    if (v.integerClass) v.intValue = e->GetMethodID(v.integerClass, "intValue", "()I");
    if (v.longClass) v.longValue = e->GetMethodID(v.longClass, "longValue", "()J");
    if (v.booleanClass) v.booleanValue = e->GetMethodID(v.booleanClass, "booleanValue", "()Z");
    // Goes through the captured loader, since the bridge's class may not be visible to the
    // system's. The java.lang classes above are found either way.
    if (jclass local = lookUpClass(e, kHandlerClass)) {
        v.handlerClass = static_cast<jclass>(e->NewGlobalRef(local));
        e->DeleteLocalRef(local);
    }
    if (v.handlerClass) {
        // Takes the interface's name and the proxy id, and returns the proxy object.
        v.newProxy = e->GetStaticMethodID(v.handlerClass, "newProxy", "(Ljava/lang/String;J)Ljava/lang/Object;");
        // Binds Java's native dispatch(long, String, Object[]) to the function above. The
        // descriptor must match both the Java declaration and the C++ parameters, and binding must
        // come before a proxy can be called.
        JNINativeMethod natives[] = {{const_cast<char*>("dispatch"),
                                      const_cast<char*>("(JLjava/lang/String;[Ljava/lang/Object;)V"),
                                      reinterpret_cast<void*>(&dispatch)}};
        if (v.newProxy) e->RegisterNatives(v.handlerClass, natives, 1);
    }
    std::string what;
    // takeException() stands first so that a pending exception is cleared and described whichever
    // part failed.
    if (takeException(e, what) || !v.handlerClass || !v.newProxy || !v.toString) {
        error = "the bridge's class com.runaway.bridge.NativeInvocationHandler is missing or broken" +
                (what.empty() ? std::string() : ": " + what);
        return false;
    }
    return true;
}

std::vector<std::string> splitOptions(const char* text) {
    std::vector<std::string> out;
    if (!text) return out;
    std::istringstream in(text);
    // Splits at white space and knows no quotes: "-Xmx128m -Da=b" gives two options, and one that
    // contains a space cannot be written.
    for (std::string o; in >> o;) out.push_back(o);
    return out;
}

// The bridge's jar, then the caller's class path.
std::string fullClassPath(const JvmSettings& settings) {
    const char* envJar = std::getenv("RUNAWAY_BRIDGE_JAR");
    // A variable that is set but empty counts as unset.
    std::string classPath = envJar && *envJar ? envJar : RUNAWAY_BRIDGE_JAR;
    // With the jar "/lib/bridge.jar" and the class path "game.jar" the result is
    // "/lib/bridge.jar:game.jar".
    if (!settings.classPath.empty()) classPath += ":" + settings.classPath;
    return classPath;
}

// A VM from libjvm with `classPath` as the system class path; the calling thread is attached.
JavaVM* createVm(const std::string& classPath, const JvmSettings& settings, void*& envp, std::string& error) {
    const char* envLib = std::getenv("RUNAWAY_LIBJVM");
    const std::string lib = envLib && *envLib ? envLib : RUNAWAY_LIBJVM;
    if (lib.empty()) {
        error = "no libjvm was found when the game was built (set RUNAWAY_LIBJVM)";
        return nullptr;
    }
    // Stays loaded once the VM runs, since the VM's code lives in it. RTLD_GLOBAL lets libraries
    // loaded later resolve symbols against it.
    void* handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle) {
        const char* why = dlerror();
        error = "cannot load " + lib + ": " + (why ? why : "unknown error");
        return nullptr;
    }
    using CreateVm = jint(JNICALL*)(JavaVM**, void**, void*);
    auto create = reinterpret_cast<CreateVm>(dlsym(handle, "JNI_CreateJavaVM"));
    if (!create) {
        error = lib + " has no JNI_CreateJavaVM";
        return nullptr;
    }
    // A lean VM: it serves a plug-in, so one small heap, the quick compiler and no signal
    // handling of its own beyond what the VM itself needs.
    std::vector<std::string> options = {"-Djava.class.path=" + classPath,
                                        "-Xrs",
                                        "-XX:+UseSerialGC",
                                        "-XX:TieredStopAtLevel=1",
                                        "-XX:-UsePerfData",
                                        "-Xshare:auto",
                                        "-Xmx64m"};
    // Caller's options come after the built-in ones and the environment's after both; a later -Xmx
    // overrides an earlier one, so a heap of 64 MB is just the default.
    for (const auto& o : settings.options) options.push_back(o);
    for (const auto& o : splitOptions(std::getenv("RUNAWAY_JVM_OPTIONS"))) options.push_back(o);
    std::vector<JavaVMOption> vmOptions;
    // The entries point into the strings of `options`, so that vector must be complete before this
    // loop and outlive create(). Growing it afterwards could move the text.
    for (auto& o : options) vmOptions.push_back({o.data(), nullptr});
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(vmOptions.size());
    args.options = vmOptions.data();
    // An option the VM does not know makes creation fail instead of passing unnoticed.
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    const jint rc = create(&vm, &envp, &args);
    if (rc != JNI_OK || !vm) {
        error = "JNI_CreateJavaVM failed (" + std::to_string(rc) + ")";
        return nullptr;
    }
    return vm;
}

// A class loader over the jars of `classPath` (":"-separated), as an app's own class loader
// holds its package's classes apart from the system's: a local reference, null on failure.
jobject jarLoader(JNIEnv* e, const std::string& classPath) {
    jclass fileClass = e->FindClass("java/io/File");
    jclass uriClass = e->FindClass("java/net/URI");
    jclass urlClass = e->FindClass("java/net/URL");
    jclass loaderClass = e->FindClass("java/net/URLClassLoader");
    if (!fileClass || !uriClass || !urlClass || !loaderClass) return nullptr;
    // A path goes from File through URI to URL, because toURI escapes characters such as spaces
    // that a URL may not hold.
    jmethodID newFile = e->GetMethodID(fileClass, "<init>", "(Ljava/lang/String;)V");
    jmethodID toUri = e->GetMethodID(fileClass, "toURI", "()Ljava/net/URI;");
    jmethodID toUrl = e->GetMethodID(uriClass, "toURL", "()Ljava/net/URL;");
    jmethodID newLoader = e->GetMethodID(loaderClass, "<init>", "([Ljava/net/URL;)V");
    std::vector<std::string> jars;
    // Empty pieces are dropped: "a.jar::b.jar" gives a.jar and b.jar. The comparison includes the
    // end, where a trailing colon leaves one more empty piece.
    for (size_t start = 0; start <= classPath.size();) {
        const size_t colon = classPath.find(':', start);
        std::string jar = classPath.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!jar.empty()) jars.push_back(jar);
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    jobjectArray urls = e->NewObjectArray(static_cast<jsize>(jars.size()), urlClass, nullptr);
    // Each round frees its local references, so the length of the class path does not matter to
    // the local table.
    for (size_t i = 0; urls && i < jars.size(); ++i) {
        jstring path = jni::toJava(e, jars[i]);
        jobject file = e->NewObject(fileClass, newFile, path);
        jobject uri = file ? e->CallObjectMethod(file, toUri) : nullptr;
        jobject url = uri ? e->CallObjectMethod(uri, toUrl) : nullptr;
        if (url) e->SetObjectArrayElement(urls, static_cast<jsize>(i), url);
        for (jobject o : {static_cast<jobject>(path), file, uri, url})
            if (o) e->DeleteLocalRef(o);
    }
    // This constructor makes the system class loader the parent, so Java's own classes still
    // resolve through it.
    jobject loader = urls ? e->NewObject(loaderClass, newLoader, urls) : nullptr;
    if (urls) e->DeleteLocalRef(urls);
    for (jclass c : {fileClass, uriClass, urlClass, loaderClass}) e->DeleteLocalRef(c);
    // One check covers the steps above: after an exception the caller gets null, not a half-made
    // loader.
    if (e->ExceptionCheck()) {
        e->ExceptionClear();
        if (loader) e->DeleteLocalRef(loader);
        return nullptr;
    }
    return loader;
}

// The one bridge, shared by embedded(), attach() and launched(), each of which uses it under
// vmMutex. It stays null until prepare() has succeeded.
std::shared_ptr<JniBridge>& sharedBridge() {
    static std::shared_ptr<JniBridge> bridge;
    return bridge;
}

}  // namespace

size_t JniBridge::liveProxies() {
    std::lock_guard lock(proxyMutex);
    return proxies.size();
}

// True as well when the VM started but prepare() then failed.
bool JniBridge::vmStarted() {
    std::lock_guard lock(vmMutex);
    return vmState.vm != nullptr;
}

JniBridge::~JniBridge() = default;

std::shared_ptr<JniBridge> JniBridge::embedded(const JvmSettings& settings, std::string& error) {
    // Held through the whole start, so two threads cannot both try to create the VM.
    std::lock_guard lock(vmMutex);
    if (vmState.vm) {
        if (!vmState.embedded) {
            error = "a Java VM is already attached";
            return nullptr;
        }
        // Reached when an earlier start made the VM but prepare() failed. The VM is still there
        // and a second one is not attempted.
        if (!sharedBridge()) {
            error = "the Java VM runs without the bridge's own classes";
            return nullptr;
        }
        // The class path is fixed when the VM starts, so a different one is reported and the
        // running bridge returned.
        if (settings.classPath != vmState.classPath)
            Log::warning("[JavaBridge] the Java VM runs already; class path \"" + settings.classPath + "\" ignored");
        return sharedBridge();
    }
    const std::string classPath = fullClassPath(settings);
    void* envp = nullptr;
    JavaVM* vm = createVm(classPath, settings, envp, error);
    if (!vm) return nullptr;
    // Recorded before prepare(), because the VM exists from here on even if that fails; the next
    // call must see it.
    vmState.vm = vm;
    vmState.embedded = true;
    vmState.classPath = settings.classPath;
    if (!prepare(static_cast<JNIEnv*>(envp), error)) return nullptr;
    sharedBridge().reset(new JniBridge());
    Log::info("[JavaBridge] Java VM started");
    return sharedBridge();
}

std::shared_ptr<JniBridge> JniBridge::attach(void* javaVm, std::string& error) {
    std::lock_guard lock(vmMutex);
    // Attaching to the same VM again returns the existing bridge; a different one is refused,
    // since vmState describes a single VM.
    if (vmState.vm) {
        if (vmState.vm != javaVm) {
            error = "another Java VM is in use";
            return nullptr;
        }
        return sharedBridge();
    }
    vmState.vm = static_cast<JavaVM*>(javaVm);
    JNIEnv* e = envFor(vmState.vm);
    if (!e) {
        error = "cannot attach to the Java VM";
        // Taken back so that a later attach() can try again.
        vmState.vm = nullptr;
        return nullptr;
    }
    // Must come before prepare(), which looks up the bridge's class through this loader.
    captureClassLoader(e);
    if (!prepare(e, error)) return nullptr;
    sharedBridge().reset(new JniBridge());
    return sharedBridge();
}

std::shared_ptr<JniBridge> JniBridge::launched(const JvmSettings& settings, std::string& error) {
    {
        // The inner scope lets go of vmMutex before the launcher starts: attach() takes it on that
        // thread while this one waits in join(), so holding it would deadlock.
        std::lock_guard lock(vmMutex);
        if (vmState.vm) {
            // The one a launcher started before serves again; an embedded one is not this path.
            if (!vmState.embedded && vmState.classLoader && sharedBridge()) return sharedBridge();
            error = "a Java VM is already running";
            return nullptr;
        }
    }
    std::shared_ptr<JniBridge> bridge;
    // The launcher: its own thread makes the VM with nothing of ours on the system class path,
    // makes the app's class loader the thread's, hands the VM over and goes.
    std::thread launcher([&] {
        void* envp = nullptr;
        // The class path is left empty so that the jars are reached through the loader made below.
        // This thread is attached by the creation itself.
        JavaVM* vm = createVm("", settings, envp, error);
        if (!vm) return;
        auto* e = static_cast<JNIEnv*>(envp);
        jobject loader = jarLoader(e, fullClassPath(settings));
        jclass thread = e->FindClass("java/lang/Thread");
        jmethodID current = e->GetStaticMethodID(thread, "currentThread", "()Ljava/lang/Thread;");
        jmethodID setContext = e->GetMethodID(thread, "setContextClassLoader", "(Ljava/lang/ClassLoader;)V");
        if (!loader || !current || !setContext) {
            error = "the launcher could not make the app's class loader";
        } else {
            jobject me = e->CallStaticObjectMethod(thread, current);
            // Has to precede attach(), which captures the context class loader of the thread it
            // runs on.
            e->CallVoidMethod(me, setContext, loader);
            e->DeleteLocalRef(me);
            {
                // Released before attach(), which locks the same non-recursive mutex.
                std::lock_guard lock(vmMutex);
                vmState.classPath = settings.classPath;
            }
            // This thread already has an environment, so envFor() does not mark it for detaching;
            // the explicit detach below does that.
            bridge = attach(vm, error);
        }
        if (loader) e->DeleteLocalRef(loader);
        if (thread) e->DeleteLocalRef(thread);
        // The VM lives on without this thread. The bridge keeps its classes and the loader through
        // global references, which outlast the detach.
        vm->DetachCurrentThread();
    });
    // The launcher writes `bridge` and `error`, and after join() both can be read without a lock.
    launcher.join();
    if (bridge) Log::info("[JavaBridge] Java VM started by a launcher; classes through its class loader");
    return bridge;
}

bool JniBridge::lookupThroughClassLoader() {
    std::lock_guard lock(vmMutex);
    return vmState.classLoader != nullptr;
}

JavaObjectPtr JniBridge::findClass(std::string_view className) {
    JNIEnv* e = env();
    if (!e) return nullptr;
    jclass local = lookUpClass(e, className);
    std::string what;
    // takeException() comes first so that no exception stays pending for the caller's next JNI
    // call.
    if (takeException(e, what) || !local) {
        Log::error("[JavaBridge] no class " + std::string(className) + (what.empty() ? "" : ": " + what));
        if (local) e->DeleteLocalRef(local);
        return nullptr;
    }
    auto ref = std::make_shared<JniRef>();
    ref->ref = e->NewGlobalRef(local);
    // Shares the one global reference, which ~JniRef recognises and deletes once.
    ref->cls = static_cast<jclass>(ref->ref);
    ref->isClass = true;
    ref->className = std::string(className);
    e->DeleteLocalRef(local);
    return ref;
}

namespace {

// Makes one call in fixed steps: open a local frame, build the signature, find or recall the
// method id, convert the arguments, call, then check for an exception. Each failure is logged and
// returned as a failed result.
JavaResult invoke(JniRef& target, bool isStatic, std::string_view method, std::span<const JavaArg> args,
                  const JavaReturn& ret) {
    const std::string where = target.className + "." + std::string(method);
    auto fail = [&](std::string why) {
        Log::error("[JavaBridge] " + where + ": " + why);
        return JavaResult::failure(std::move(why));
    };
    JNIEnv* e = env();
    if (!e) return fail("no Java VM on this thread");
    // Leaves room for one reference per argument and eight more for the result, its class and an
    // exception. A thread attached from native code has no return to Java that would free its
    // local references, so they would pile up without a frame.
    if (e->PushLocalFrame(static_cast<jint>(args.size()) + 8) != 0) {
        std::string what;
        takeException(e, what);
        return fail("no room for local references: " + what);
    }
    // Every local reference made below dies with this frame.
    struct Frame {
        JNIEnv* e;
        // Pops on every way out, including the early failures.
        ~Frame() { e->PopLocalFrame(nullptr); }
    } frame{e};

    // A string and an int with a void result give "(Ljava/lang/String;I)V". Java must declare
    // exactly these types: a method taking a long is not found when an int is passed.
    std::string sig = "(";
    for (const auto& a : args) {
        const auto* obj = std::get_if<JavaObjectArg>(&a.value());
        sig += typeSignature(a.type(), obj ? std::string_view(obj->className) : std::string_view());
    }
    sig += ")" + typeSignature(ret.type, ret.className);

    jmethodID mid = nullptr;
    {
        std::lock_guard lock(target.methodsMutex);
        // The key does not say whether the method is static: callStatic() accepts classes only and
        // call() objects only, so one JniRef is used in one way.
        const std::string key = std::string(method) + sig;
        if (auto it = target.methods.find(key); it != target.methods.end()) {
            mid = it->second;
        } else {
            const std::string name(method);
            mid = isStatic ? e->GetStaticMethodID(target.cls, name.c_str(), sig.c_str())
                           : e->GetMethodID(target.cls, name.c_str(), sig.c_str());
            std::string what;
            // A failed lookup is not cached, so the next call tries again.
            if (takeException(e, what) || !mid) return fail("no method " + sig + (what.empty() ? "" : ": " + what));
            target.methods.emplace(key, mid);
        }
    }

    // jvalue is a union, so the member filled below must be the one the signature names for that
    // position.
    std::vector<jvalue> values(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        const auto& v = args[i].value();
        switch (v.index()) {
            case 0: {
                values[i].l = jni::toJava(e, std::get<std::string>(v));
                std::string what;
                if (takeException(e, what) || !values[i].l) return fail("cannot make a Java string: " + what);
                break;
            }
            case 1: values[i].i = std::get<int32_t>(v); break;
            case 2: values[i].j = std::get<int64_t>(v); break;
            case 3: values[i].z = std::get<bool>(v) ? JNI_TRUE : JNI_FALSE; break;
            default: {
                // A null object, or one that did not come from this bridge, is passed as Java
                // null.
                auto ref = std::dynamic_pointer_cast<JniRef>(std::get<JavaObjectArg>(v).object);
                values[i].l = ref ? ref->ref : nullptr;
                break;
            }
        }
    }

    JavaResult result;
    // Assumed for now; an exception found at the end replaces the whole result by a failure.
    result.ok = true;
    jobject obj = target.ref;
    jclass cls = target.cls;
    const jvalue* a = values.data();
    switch (ret.type) {
        case JavaType::Void: isStatic ? e->CallStaticVoidMethodA(cls, mid, a) : e->CallVoidMethodA(obj, mid, a); break;
        case JavaType::Boolean:
            result.value =
                (isStatic ? e->CallStaticBooleanMethodA(cls, mid, a) : e->CallBooleanMethodA(obj, mid, a)) != 0;
            break;
        case JavaType::Int:
            result.value = int32_t{isStatic ? e->CallStaticIntMethodA(cls, mid, a) : e->CallIntMethodA(obj, mid, a)};
            break;
        case JavaType::Long:
            result.value = int64_t{isStatic ? e->CallStaticLongMethodA(cls, mid, a) : e->CallLongMethodA(obj, mid, a)};
            break;
        case JavaType::String:
        case JavaType::Object: {
            jobject r = isStatic ? e->CallStaticObjectMethodA(cls, mid, a) : e->CallObjectMethodA(obj, mid, a);
            // After an exception `r` means nothing; it is left pending for the check below the
            // switch.
            if (e->ExceptionCheck()) break;
            if (!r) break;  // null: monostate
            if (ret.type == JavaType::String) {
                result.value = jni::fromJava(e, static_cast<jstring>(r));
            } else {
                auto ref = std::make_shared<JniRef>();
                // The local reference ends with the frame, so the object needs a global one to
                // leave this function.
                ref->ref = e->NewGlobalRef(r);
                // Takes the object's actual class, so later lookups also find methods that the
                // declared type lacks. The declared name goes to the log.
                jclass rc = e->GetObjectClass(r);
                ref->cls = static_cast<jclass>(e->NewGlobalRef(rc));
                ref->className = ret.className;
                result.value = JavaObjectPtr(ref);
            }
            break;
        }
    }
    std::string what;
    // One check serves all return types. Until it has passed, a number in `result` may be
    // meaningless.
    if (takeException(e, what)) return fail("threw " + what);
    return result;
}

}  // namespace

JavaResult JniBridge::callStatic(const JavaObjectPtr& cls, std::string_view method, std::span<const JavaArg> args,
                                 const JavaReturn& ret) {
    auto ref = std::dynamic_pointer_cast<JniRef>(cls);
    // The cast gives null for a null pointer and for another bridge's object. An instance is
    // refused too, because its `cls` is not the object that was passed.
    if (!ref || !ref->isClass) {
        Log::error("[JavaBridge] " + std::string(method) + ": not a Java class");
        return JavaResult::failure("not a Java class");
    }
    return invoke(*ref, true, method, args, ret);
}

JavaResult JniBridge::call(const JavaObjectPtr& object, std::string_view method, std::span<const JavaArg> args,
                           const JavaReturn& ret) {
    auto ref = std::dynamic_pointer_cast<JniRef>(object);
    if (!ref || ref->isClass || !ref->ref) {
        Log::error("[JavaBridge] " + std::string(method) + ": not a Java object");
        return JavaResult::failure("not a Java object");
    }
    return invoke(*ref, false, method, args, ret);
}

JavaObjectPtr JniBridge::newProxy(std::string_view interfaceName, std::shared_ptr<JavaProxyHandler> handler) {
    JNIEnv* e = env();
    if (!e || !handler) return nullptr;
    // Atomic, so threads creating proxies together get different ids.
    const jlong id = nextProxyId++;
    {
        std::lock_guard lock(proxyMutex);
        // Entered before the Java object exists, so its first call already finds the handler.
        proxies[id] = handler;
    }
    auto proxy = std::make_shared<JniProxy>();
    // From here the JniProxy owns the table entry, and each early return below removes it through
    // the destructor.
    proxy->id = id;
    proxy->className = std::string(interfaceName);
    if (e->PushLocalFrame(8) != 0) {
        std::string what;
        takeException(e, what);
        return nullptr;  // `proxy` takes its id out again
    }
    jstring name = jni::toJava(e, interfaceName);
    jobject p = name ? e->CallStaticObjectMethod(vmState.handlerClass, vmState.newProxy, name, id) : nullptr;
    std::string what;
    if (takeException(e, what) || !p) {
        e->PopLocalFrame(nullptr);
        Log::error("[JavaBridge] cannot implement " + std::string(interfaceName) + (what.empty() ? "" : ": " + what));
        return nullptr;
    }
    // The global references must be made before the frame is popped, since that ends `p` and `pc`.
    proxy->ref = e->NewGlobalRef(p);
    jclass pc = e->GetObjectClass(p);
    proxy->cls = static_cast<jclass>(e->NewGlobalRef(pc));
    e->PopLocalFrame(nullptr);
    return proxy;
}

}  // namespace platform
