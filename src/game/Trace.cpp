/*
 * Writes one JSON object from the state of an engine by appending to a single string. The built-in
 * parts come first, then the fields that scenes have registered, in the order of their
 * registration. Those fields live in a system of the engine: registering and clearing act on the
 * current engine, while traceLine reads the engine it is given.
 */
#include "game/Trace.h"

#include "platform/core/JsonText.h"

#include <cmath>
#include <cstdio>

#include "platform/scene/Engine.h"
#include "platform/store/SettingsStore.h"

namespace game {
using platform::appendJsonNumber;
using platform::appendJsonString;

namespace {

struct Field {
    std::string name;
    TraceField fn;
};

// The fields of one engine, so two engines in one process trace apart.
struct TraceFields final : platform::EngineSystem {
    explicit TraceFields(platform::Engine&) {}
    std::vector<Field> fields;
};

// Those of the current engine; null without one.
std::vector<Field>* currentFields() {
    platform::Engine* engine = platform::Engine::current();
    return engine ? &engine->system<TraceFields>().fields : nullptr;
}

void appendVector(std::string& out, const platform::Vector3& v) {
    out += '[';
    appendJsonNumber(out, v.x);
    out += ',';
    appendJsonNumber(out, v.y);
    out += ',';
    appendJsonNumber(out, v.z);
    out += ']';
}

}  // namespace

// Registering a name again replaces its function and keeps its place in the line, so a scene that
// is built twice doesn't write the same field twice. Without a current engine the field is dropped
// silently.
void registerTraceField(std::string name, TraceField field) {
    std::vector<Field>* fields = currentFields();
    if (!fields) return;
    for (auto& f : *fields)
        if (f.name == name) {
            f.fn = std::move(field);
            return;
        }
    fields->push_back({std::move(name), std::move(field)});
}

void clearTraceFields() {
    if (std::vector<Field>* fields = currentFields()) fields->clear();
}

std::string traceLine(platform::Engine& engine, const std::vector<std::string>& keys,
                      const std::vector<std::string>& nodes, const std::vector<std::string>& drawn) {
    std::string out = "{\"frame\":";
    out += std::to_string(engine.time().frameCount);
    out += ",\"time\":";
    appendJsonNumber(out, engine.time().time);
    out += ",\"scene\":";
    appendJsonString(out, engine.scenes().activeSceneName());
    out += ",\"keys\":{";
    bool first = true;
    auto& store = engine.store();
    for (const auto& k : keys) {
        auto kind = store.kind(k);
        // A key not in the store is left out rather than written as null. The test comes before
        // the comma, so a skipped key leaves no stray one: with "a" absent and "b" set to 2 the
        // object is {"b":2}.
        if (kind == platform::SettingsStore::Kind::Absent) continue;
        if (!first) out += ',';
        first = false;
        appendJsonString(out, k);
        out += ':';
        if (kind == platform::SettingsStore::Kind::Int)
            out += std::to_string(store.getInt(k));
        else if (kind == platform::SettingsStore::Kind::Float)
            appendJsonNumber(out, store.getFloat(k));
        else
            appendJsonString(out, store.getString(k));
    }
    out += "},\"nodes\":{";
    first = true;
    for (const auto& n : nodes) {
        platform::Node* node = engine.find(n);
        // A name that finds no node is left out in the same way, so the set of nodes may change
        // from line to line.
        if (!node) continue;
        if (!first) out += ',';
        first = false;
        appendJsonString(out, n);
        out += ":{\"position\":";
        appendVector(out, node->position());
        out += ",\"euler\":";
        appendVector(out, node->eulerAngles());
        out += '}';
    }
    out += '}';
    if (!drawn.empty()) {
        out += ",\"drawn\":{";
        first = true;
        for (const auto& n : drawn) {
            platform::Node* node = engine.find(n);
            if (!node) continue;
            if (!first) out += ',';
            first = false;
            appendJsonString(out, n);
            out += ':';
            appendVector(out, node->drawnPose().position);
        }
        out += '}';
    }
    // Looks the system up and accepts null, for an engine in which no field was ever registered.
    const TraceFields* registered = engine.findSystem<TraceFields>();
    if (registered)
        for (auto& f : registered->fields) {
            out += ',';
            appendJsonString(out, f.name);
            out += ':';
            // A field that appends nothing gets null, since a name without a value would break the
            // JSON of the whole line. A field must only append to `out`, and exactly one JSON
            // value.
            size_t before = out.size();
            f.fn(engine, out);
            if (out.size() == before) out += "null";
        }
    out += '}';
    return out;
}

}  // namespace game
