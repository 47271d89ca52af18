// The only file besides JniText.cpp that sees jni.h.
#include "platform/nativebridge/JniBridge.h"

#include <dlfcn.h>
#include <jni.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/nativebridge/JniText.h"

#ifndef RUNAWAY_LIBJVM
#define RUNAWAY_LIBJVM ""
#endif
#ifndef RUNAWAY_BRIDGE_JAR
#define RUNAWAY_BRIDGE_JAR ""
#endif

namespace platform {

namespace {

constexpr const char* kHandlerClass = "com/runaway/bridge/NativeInvocationHandler";

// What the bridge keeps of the VM: the classes and methods it needs for every call.
struct Vm {
    JavaVM* vm = nullptr;
    bool embedded = false;
    std::string classPath;
    jclass handlerClass = nullptr;
    jmethodID newProxy = nullptr;
    jclass stringClass = nullptr, integerClass = nullptr, longClass = nullptr, booleanClass = nullptr;
    jmethodID intValue = nullptr, longValue = nullptr, booleanValue = nullptr, toString = nullptr;
};
std::mutex vmMutex;
Vm vmState;  // written once under vmMutex, read-only afterwards

// Proxies by id: Java holds only the number, so a proxy whose C++ side has gone finds nothing.
std::mutex proxyMutex;
std::unordered_map<jlong, std::shared_ptr<JavaProxyHandler>> proxies;
std::atomic<jlong> nextProxyId{1};

// Detaches, when the thread ends, a thread that the bridge attached.
struct ThreadAttachment {
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local ThreadAttachment attachment;

JNIEnv* envFor(JavaVM* vm) {
    if (!vm) return nullptr;
    void* env = nullptr;
    const jint got = vm->GetEnv(&env, JNI_VERSION_1_6);
    if (got == JNI_OK) return static_cast<JNIEnv*>(env);
    if (got != JNI_EDETACHED) return nullptr;
    JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("runaway-native"), nullptr};
    if (vm->AttachCurrentThread(&env, &args) != JNI_OK) return nullptr;
    attachment.vm = vm;
    return static_cast<JNIEnv*>(env);
}
JNIEnv* env() { return envFor(vmState.vm); }

// Clears a pending exception and describes it; false when none was pending.
bool takeException(JNIEnv* e, std::string& what) {
    if (!e->ExceptionCheck()) return false;
    jthrowable t = e->ExceptionOccurred();
    e->ExceptionClear();
    what = "a Java exception";
    if (t && vmState.toString) {
        auto s = static_cast<jstring>(e->CallObjectMethod(t, vmState.toString));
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

std::string slashed(std::string_view dotted) {
    std::string s(dotted);
    for (char& c : s)
        if (c == '.') c = '/';
    return s;
}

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
    jclass cls = nullptr;   // global: the object's class, or the class itself
    bool isClass = false;
    std::string className;  // dotted, for the log
    std::mutex methodsMutex;
    std::map<std::string, jmethodID, std::less<>> methods;
    ~JniRef() override {
        JNIEnv* e = env();
        if (!e) return;
        if (ref) e->DeleteGlobalRef(ref);
        if (cls && cls != ref) e->DeleteGlobalRef(cls);
    }
};

struct JniProxy : JniRef {
    jlong id = 0;
    ~JniProxy() override {
        std::lock_guard lock(proxyMutex);
        proxies.erase(id);
    }
};

JavaArg argFromJava(JNIEnv* e, jobject o) {
    if (!o) return JavaArg(std::string());
    if (e->IsInstanceOf(o, vmState.stringClass)) return JavaArg(jni::fromJava(e, static_cast<jstring>(o)));
    if (e->IsInstanceOf(o, vmState.integerClass)) return JavaArg(int32_t{e->CallIntMethod(o, vmState.intValue)});
    if (e->IsInstanceOf(o, vmState.longClass)) return JavaArg(int64_t{e->CallLongMethod(o, vmState.longValue)});
    if (e->IsInstanceOf(o, vmState.booleanClass)) return JavaArg(e->CallBooleanMethod(o, vmState.booleanValue) != 0);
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
        if (auto it = proxies.find(id); it != proxies.end()) handler = it->second;
    }
    if (!handler) return;  // its C++ side has let it go
    const std::string name = method ? jni::fromJava(e, method) : std::string();
    JavaArgs converted;
    const jsize n = args ? e->GetArrayLength(args) : 0;
    for (jsize i = 0; i < n; ++i) {
        jobject o = e->GetObjectArrayElement(args, i);
        converted.push_back(argFromJava(e, o));
        if (o) e->DeleteLocalRef(o);
        std::string what;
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

jclass globalClass(JNIEnv* e, const char* name) {
    jclass local = e->FindClass(name);
    if (!local) return nullptr;
    auto global = static_cast<jclass>(e->NewGlobalRef(local));
    e->DeleteLocalRef(local);
    return global;
}

// Looks up what every call needs; false (with `error`) when the VM lacks the bridge's classes.
bool prepare(JNIEnv* e, std::string& error) {
    Vm& v = vmState;
    v.stringClass = globalClass(e, "java/lang/String");
    v.integerClass = globalClass(e, "java/lang/Integer");
    v.longClass = globalClass(e, "java/lang/Long");
    v.booleanClass = globalClass(e, "java/lang/Boolean");
    jclass object = e->FindClass("java/lang/Object");
    if (object) {
        v.toString = e->GetMethodID(object, "toString", "()Ljava/lang/String;");
        e->DeleteLocalRef(object);
    }
    if (v.integerClass) v.intValue = e->GetMethodID(v.integerClass, "intValue", "()I");
    if (v.longClass) v.longValue = e->GetMethodID(v.longClass, "longValue", "()J");
    if (v.booleanClass) v.booleanValue = e->GetMethodID(v.booleanClass, "booleanValue", "()Z");
    v.handlerClass = globalClass(e, kHandlerClass);
    if (v.handlerClass) {
        v.newProxy = e->GetStaticMethodID(v.handlerClass, "newProxy", "(Ljava/lang/String;J)Ljava/lang/Object;");
        JNINativeMethod natives[] = {{const_cast<char*>("dispatch"),
                                      const_cast<char*>("(JLjava/lang/String;[Ljava/lang/Object;)V"),
                                      reinterpret_cast<void*>(&dispatch)}};
        if (v.newProxy) e->RegisterNatives(v.handlerClass, natives, 1);
    }
    std::string what;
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
    for (std::string o; in >> o;) out.push_back(o);
    return out;
}

std::shared_ptr<JniBridge>& sharedBridge() {
    static std::shared_ptr<JniBridge> bridge;
    return bridge;
}

}  // namespace

size_t JniBridge::liveProxies() {
    std::lock_guard lock(proxyMutex);
    return proxies.size();
}

bool JniBridge::vmStarted() {
    std::lock_guard lock(vmMutex);
    return vmState.vm != nullptr;
}

JniBridge::~JniBridge() = default;

std::shared_ptr<JniBridge> JniBridge::embedded(const JvmSettings& settings, std::string& error) {
    std::lock_guard lock(vmMutex);
    if (vmState.vm) {
        if (!vmState.embedded) {
            error = "a Java VM is already attached";
            return nullptr;
        }
        if (!sharedBridge()) {
            error = "the Java VM runs without the bridge's own classes";
            return nullptr;
        }
        if (settings.classPath != vmState.classPath)
            Log::warning("[JavaBridge] the Java VM runs already; class path \"" + settings.classPath + "\" ignored");
        return sharedBridge();
    }
    const char* envLib = std::getenv("RUNAWAY_LIBJVM");
    const std::string lib = envLib && *envLib ? envLib : RUNAWAY_LIBJVM;
    if (lib.empty()) {
        error = "no libjvm was found when the game was built (set RUNAWAY_LIBJVM)";
        return nullptr;
    }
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
    const char* envJar = std::getenv("RUNAWAY_BRIDGE_JAR");
    std::string classPath = envJar && *envJar ? envJar : RUNAWAY_BRIDGE_JAR;
    if (!settings.classPath.empty()) classPath += ":" + settings.classPath;

    // A lean VM: it serves a plug-in, so one small heap, the quick compiler and no signal
    // handling of its own beyond what the VM itself needs.
    std::vector<std::string> options = {"-Djava.class.path=" + classPath,
                                        "-Xrs",
                                        "-XX:+UseSerialGC",
                                        "-XX:TieredStopAtLevel=1",
                                        "-XX:-UsePerfData",
                                        "-Xshare:auto",
                                        "-Xmx64m"};
    for (const auto& o : settings.options) options.push_back(o);
    for (const auto& o : splitOptions(std::getenv("RUNAWAY_JVM_OPTIONS"))) options.push_back(o);
    std::vector<JavaVMOption> vmOptions;
    for (auto& o : options) vmOptions.push_back({o.data(), nullptr});
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(vmOptions.size());
    args.options = vmOptions.data();
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    void* envp = nullptr;
    const jint rc = create(&vm, &envp, &args);
    if (rc != JNI_OK || !vm) {
        error = "JNI_CreateJavaVM failed (" + std::to_string(rc) + ")";
        return nullptr;
    }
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
        vmState.vm = nullptr;
        return nullptr;
    }
    if (!prepare(e, error)) return nullptr;
    sharedBridge().reset(new JniBridge());
    return sharedBridge();
}

JavaObjectPtr JniBridge::findClass(std::string_view className) {
    JNIEnv* e = env();
    if (!e) return nullptr;
    jclass local = e->FindClass(slashed(className).c_str());
    std::string what;
    if (takeException(e, what) || !local) {
        Log::error("[JavaBridge] no class " + std::string(className) + (what.empty() ? "" : ": " + what));
        if (local) e->DeleteLocalRef(local);
        return nullptr;
    }
    auto ref = std::make_shared<JniRef>();
    ref->ref = e->NewGlobalRef(local);
    ref->cls = static_cast<jclass>(ref->ref);
    ref->isClass = true;
    ref->className = std::string(className);
    e->DeleteLocalRef(local);
    return ref;
}

namespace {

JavaResult invoke(JniRef& target, bool isStatic, std::string_view method, std::span<const JavaArg> args,
                  const JavaReturn& ret) {
    const std::string where = target.className + "." + std::string(method);
    auto fail = [&](std::string why) {
        Log::error("[JavaBridge] " + where + ": " + why);
        return JavaResult::failure(std::move(why));
    };
    JNIEnv* e = env();
    if (!e) return fail("no Java VM on this thread");
    if (e->PushLocalFrame(static_cast<jint>(args.size()) + 8) != 0) {
        std::string what;
        takeException(e, what);
        return fail("no room for local references: " + what);
    }
    // Every local reference made below dies with this frame.
    struct Frame {
        JNIEnv* e;
        ~Frame() { e->PopLocalFrame(nullptr); }
    } frame{e};

    std::string sig = "(";
    for (const auto& a : args) {
        const auto* obj = std::get_if<JavaObjectArg>(&a.value());
        sig += typeSignature(a.type(), obj ? std::string_view(obj->className) : std::string_view());
    }
    sig += ")" + typeSignature(ret.type, ret.className);

    jmethodID mid = nullptr;
    {
        std::lock_guard lock(target.methodsMutex);
        const std::string key = std::string(method) + sig;
        if (auto it = target.methods.find(key); it != target.methods.end()) {
            mid = it->second;
        } else {
            const std::string name(method);
            mid = isStatic ? e->GetStaticMethodID(target.cls, name.c_str(), sig.c_str())
                           : e->GetMethodID(target.cls, name.c_str(), sig.c_str());
            std::string what;
            if (takeException(e, what) || !mid) return fail("no method " + sig + (what.empty() ? "" : ": " + what));
            target.methods.emplace(key, mid);
        }
    }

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
                auto ref = std::dynamic_pointer_cast<JniRef>(std::get<JavaObjectArg>(v).object);
                values[i].l = ref ? ref->ref : nullptr;
                break;
            }
        }
    }

    JavaResult result;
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
            if (e->ExceptionCheck()) break;
            if (!r) break;  // null: monostate
            if (ret.type == JavaType::String) {
                result.value = jni::fromJava(e, static_cast<jstring>(r));
            } else {
                auto ref = std::make_shared<JniRef>();
                ref->ref = e->NewGlobalRef(r);
                jclass rc = e->GetObjectClass(r);
                ref->cls = static_cast<jclass>(e->NewGlobalRef(rc));
                ref->className = ret.className;
                result.value = JavaObjectPtr(ref);
            }
            break;
        }
    }
    std::string what;
    if (takeException(e, what)) return fail("threw " + what);
    return result;
}

}  // namespace

JavaResult JniBridge::callStatic(const JavaObjectPtr& cls, std::string_view method, std::span<const JavaArg> args,
                                 const JavaReturn& ret) {
    auto ref = std::dynamic_pointer_cast<JniRef>(cls);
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
    const jlong id = nextProxyId++;
    {
        std::lock_guard lock(proxyMutex);
        proxies[id] = handler;
    }
    auto proxy = std::make_shared<JniProxy>();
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
    proxy->ref = e->NewGlobalRef(p);
    jclass pc = e->GetObjectClass(p);
    proxy->cls = static_cast<jclass>(e->NewGlobalRef(pc));
    e->PopLocalFrame(nullptr);
    return proxy;
}

}  // namespace platform
