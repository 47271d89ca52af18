#pragma once
// The game's way into Java: look up a class, call static and instance methods by name with
// String, int, long, boolean (and object) arguments, and hand Java an object that implements a
// Java interface by forwarding its calls to C++.
//
// Two implementations: JniBridge (the Java VM: Android's, or one embedded on the desktop) and
// DesktopPlugin (the game's plug-in played in C++ when there is no Java at all). Callers see no
// difference.
//
// Calls are synchronous on the calling thread. A call never throws: a missing class or method,
// a Java exception or a wrong result type gives a result with `ok` false and its reason, and the
// bridge has logged it. A proxy's handler may be called on any thread the Java side likes;
// handlers hand the work to the main loop themselves.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// A Java object or class held by the bridge: released when the last holder lets go.
class JavaObject {
public:
    virtual ~JavaObject() = default;
};
using JavaObjectPtr = std::shared_ptr<JavaObject>;

enum class JavaType { Void, Boolean, Int, Long, String, Object };

// An object argument needs its declared Java type (dotted name) for the method's signature.
struct JavaObjectArg {
    JavaObjectPtr object;
    std::string className;
};

// One argument. Text stays text: a string literal never becomes a boolean.
class JavaArg {
public:
    using Value = std::variant<std::string, int32_t, int64_t, bool, JavaObjectArg>;
    JavaArg(std::string text) : value_(std::move(text)) {}
    JavaArg(std::string_view text) : value_(std::string(text)) {}
    JavaArg(const char* text) : value_(std::string(text ? text : "")) {}
    JavaArg(int32_t v) : value_(v) {}
    JavaArg(int64_t v) : value_(v) {}
    JavaArg(bool v) : value_(v) {}
    JavaArg(JavaObjectArg object) : value_(std::move(object)) {}

    JavaType type() const;
    const Value& value() const { return value_; }
    // Readers for handlers: the value when it has that type, else the default.
    std::string text(std::string_view def = {}) const;
    int32_t integer(int32_t def = 0) const;
    int64_t longValue(int64_t def = 0) const;
    bool boolean(bool def = false) const;
    // Diagnostics: the value as a short text.
    std::string describe() const;

private:
    Value value_;
};
using JavaArgs = std::vector<JavaArg>;

struct JavaReturn {
    JavaType type = JavaType::Void;
    std::string className;  // dotted, for JavaType::Object

    static JavaReturn Void() { return {}; }
    static JavaReturn Boolean() { return {JavaType::Boolean, {}}; }
    static JavaReturn Int() { return {JavaType::Int, {}}; }
    static JavaReturn Long() { return {JavaType::Long, {}}; }
    static JavaReturn String() { return {JavaType::String, {}}; }
    static JavaReturn Object(std::string className) { return {JavaType::Object, std::move(className)}; }
};

struct JavaResult {
    bool ok = false;
    std::string error;  // why the call failed (also logged)
    // The result: monostate for void or a null String/Object.
    std::variant<std::monostate, bool, int32_t, int64_t, std::string, JavaObjectPtr> value;

    static JavaResult failure(std::string why) {
        JavaResult r;
        r.error = std::move(why);
        return r;
    }
    template <class T>
    static JavaResult of(T v) {
        JavaResult r;
        r.ok = true;
        r.value = std::move(v);
        return r;
    }
    static JavaResult done() {
        JavaResult r;
        r.ok = true;
        return r;
    }
    bool isNull() const { return std::holds_alternative<std::monostate>(value); }
    // The value when the call succeeded with that type, else the default.
    std::string text(std::string_view def = {}) const;
    bool boolean(bool def = false) const;
    int32_t integer(int32_t def = 0) const;
    int64_t longValue(int64_t def = 0) const;
    JavaObjectPtr object() const;
};

// What a proxy forwards to: one call of a void method of the implemented interface. Called on
// whatever thread Java calls the proxy on.
class JavaProxyHandler {
public:
    virtual ~JavaProxyHandler() = default;
    virtual void invoke(std::string_view method, const JavaArgs& args) = 0;
};

class JavaBridge {
public:
    virtual ~JavaBridge() = default;

    // "jni" or "desktop", for the log.
    virtual std::string_view name() const = 0;

    // A class by its dotted name; null (logged) when there is none.
    virtual JavaObjectPtr findClass(std::string_view className) = 0;
    virtual JavaResult callStatic(const JavaObjectPtr& cls, std::string_view method, std::span<const JavaArg> args,
                                  const JavaReturn& ret) = 0;
    virtual JavaResult call(const JavaObjectPtr& object, std::string_view method, std::span<const JavaArg> args,
                            const JavaReturn& ret) = 0;
    // An object implementing `interfaceName` (dotted) whose method calls reach `handler`. The
    // handler is dropped when the returned object is released; later calls from Java are ignored.
    virtual JavaObjectPtr newProxy(std::string_view interfaceName, std::shared_ptr<JavaProxyHandler> handler) = 0;

    // The bridge the game uses; null until one is installed.
    static JavaBridge* current();
    static std::shared_ptr<JavaBridge> currentShared();
    static void install(std::shared_ptr<JavaBridge> bridge);
};

}  // namespace platform
