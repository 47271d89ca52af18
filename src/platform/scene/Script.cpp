/*
 * Gives classes readable names for log messages and looks up nodes on behalf of a script.
 */
#include "platform/scene/Script.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

namespace platform {

std::string Script::className(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free; if it fails, the raw type name is
    // used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Searching back from the first '<' spares template arguments: "a::Box<b::Item>" gives
    // "Box<b::Item>".
    const size_t colon = name.rfind("::", name.find('<'));
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

void Script::reportMissing(const std::type_info& wanted, std::string_view nodeName) const {
    Log::error(className(typeid(*this)) + ": no " + className(wanted) + " on \"" + std::string(nodeName) + "\"");
}

// Null for a script without a node, which require then logs as missing.
Node* Script::findNode(std::string_view nameOrPath) const {
    Engine* engine = node() ? node()->engine() : nullptr;
    return engine ? engine->find(nameOrPath) : nullptr;
}

}  // namespace platform
