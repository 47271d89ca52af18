// JSON document model against nlohmann/json and RapidJSON: parse and compact write of three
// documents the game meets: a "Client.Report" log batch, a string table with non-ASCII text, and
// a numbers-heavy document. All three libraries write ASCII-only text (non-ASCII as \u escapes),
// which is the form our writer always produces.
//
//   build/<release dir>/bench/bench_json --benchmark_min_time=1

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "plugin/Data/Json/Json.h"

namespace {

using VelmoPlugin::JToken;
using VelmoPlugin::JTokenPtr;

// Adds the quotes but escapes nothing, so the text must hold no quote, backslash or control
// character. UTF-8 bytes pass through raw, which keeps the string table's input non-ASCII.
std::string Quote(const std::string& text) {
    std::string quoted = "\"";
    quoted += text;
    quoted += '"';
    return quoted;
}

// Also serves as a list writer: with "," as the prefix, the number 42 becomes ",42".
std::string Numbered(const char* prefix, uint64_t number) {
    std::string text = prefix;
    text += std::to_string(number);
    return text;
}

// {"A":"Client.Report","P":[{entry}, ... 1000]} with a handful of string and number fields each.
std::string ReportBatch() {
    // The fixed seed gives the same batch in every run. Each statement below draws at most once,
    // so the order of draws is fixed too; a draw added in the middle changes every random value
    // after it.
    std::mt19937 random(1);
    const char* types[] = {"session", "login", "daily"};
    std::string text = "{\"A\":\"Client.Report\",\"P\":[";
    for (int i = 0; i < 1000; ++i) {
        if (i) text += ",";
        text += "{\"type\":" + Quote(types[i % 3]);
        // The sum stays within 100000 to 999999, so each sid has exactly six digits after its S.
        text += ",\"sid\":" + Quote(Numbered("S", 100000 + random() % 900000));
        text += ",\"uid\":" + Quote(Numbered("device-", random()));
        text += ",\"start\":" + std::to_string(1700000000LL + i * 37);
        text += ",\"duration\":" + std::to_string(random() % 3600);
        text += ",\"level\":" + std::to_string(random() % 30);
        text += ",\"channel\":" + Quote("googleplay");
        // False when i is a multiple of 5, which makes 200 of the 1000 entries false. The
        // std::string is needed because two character pointers cannot be added.
        text += ",\"valid\":" + std::string(i % 5 ? "true" : "false") + "}";
    }
    return text + "]}";
}

// {"key_0000":"text", ... 2000} with Chinese and accented Latin text.
std::string StringTable() {
    // Two words are split into adjacent literals because a hex escape takes in every hex digit
    // that follows: unsplit, \xBC would swallow the "be" of "ber", and \x9F the final "e".
    const char* words[] = {"\xE5\xBC\x80\xE5\xA7\x8B\xE6\xB8\xB8\xE6\x88\x8F",  // 开始游戏
                           "\xE9\x92\xBB\xE7\x9F\xB3",                          // 钻石
                           "caf\xC3\xA9",
                           "r\xC3\xA9sum\xC3\xA9",
                           "\xC3\xBC"
                           "ber",
                           "Stra\xC3\x9F"
                           "e",
                           "\xE5\xA4\x8D\xE6\xB4\xBB",  // 复活
                           "score"};
    std::mt19937 random(2);
    std::string text = "{";
    for (int i = 0; i < 2000; ++i) {
        if (i) text += ",";
        char key[16];
        std::snprintf(key, sizeof(key), "key_%04d", i);
        std::string value;
        // Two to seven words per value. The modulus 8 in the next line must equal the number of
        // entries in words.
        const int count = 2 + static_cast<int>(random() % 6);
        for (int w = 0; w < count; ++w) value += std::string(w ? " " : "") + words[random() % 8];
        text += Quote(key) + ":" + Quote(value);
    }
    return text + "}";
}

// {"points":[[x,y,z], ...], "ids":[...], "weights":[...]}: short decimals, integers, long doubles.
std::string NumbersDocument() {
    // The engine's sequence is set by the standard but the distribution's is not, so the
    // coordinates and weights repeat from run to run yet may differ under another standard
    // library.
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> coordinate(-3000, 3000);
    std::string text = "{\"points\":[";
    char buffer[64];
    for (int i = 0; i < 3000; ++i) {
        if (i) text += ",";
        text += "[";
        for (int k = 0; k < 3; ++k) {
            std::snprintf(buffer, sizeof(buffer), "%s%.2f", k ? "," : "", coordinate(random));
            text += buffer;
        }
        text += "]";
    }
    text += "],\"ids\":[";
    // The shift keeps the top 44 of 64 bits, so an id is at most 17592186044415. That is below
    // 2^53, so a parser storing numbers as doubles would still hold it exactly.
    for (int i = 0; i < 3000; ++i) text += Numbered(i ? "," : "", random() >> 20);
    text += "],\"weights\":[";
    for (int i = 0; i < 3000; ++i) {
        // Dividing by 7 yields long fractions where the points have two decimals: a coordinate of
        // 3000 would be written as 428.571428571429, all 15 significant digits used.
        std::snprintf(buffer, sizeof(buffer), "%s%.15g", i ? "," : "", coordinate(random) / 7);
        text += buffer;
    }
    return text + "]}";
}

// All three documents are built on the first call and live until the program exits, so the
// reference stays valid. Callers fetch theirs before the timed loop. The index is not checked and
// must be 0 to 2.
const std::string& Document(int which) {
    static const std::string documents[] = {ReportBatch(), StringTable(), NumbersDocument()};
    return documents[which];
}

// Labels for the index given to Document, so both lists must keep the same order.
const char* kNames[] = {"Report", "StringTable", "Numbers"};

// The result goes out of scope inside the loop, so whatever its release costs counts as parsing.
// The other two parsers are timed the same way.
void ParseOurs(benchmark::State& state) {
    const std::string& text = Document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        JTokenPtr token = JToken::Parse(text);
        benchmark::DoNotOptimize(token.get());
    }
    // Throughput is counted in bytes of input text. The count is read after the loop, when the
    // number of iterations is final.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.SetLabel(kNames[state.range(0)]);
}

// With its default arguments this parse throws on malformed text, whereas RapidJSON below records
// the failure in the document.
void ParseNlohmann(benchmark::State& state) {
    const std::string& text = Document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        nlohmann::json document = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(document.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.SetLabel(kNames[state.range(0)]);
}

void ParseRapidJson(benchmark::State& state) {
    const std::string& text = Document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new document each time makes RapidJSON allocate and free its memory pool in every
        // iteration, as the other libraries do with their trees.
        rapidjson::Document document;
        document.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(document.HasParseError());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.SetLabel(kNames[state.range(0)]);
}

void WriteOurs(benchmark::State& state) {
    const JTokenPtr token = JToken::Parse(Document(static_cast<int>(state.range(0))));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = token->ToString();
        bytes += text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.SetLabel(kNames[state.range(0)]);
}

void WriteNlohmann(benchmark::State& state) {
    const nlohmann::json document = nlohmann::json::parse(Document(static_cast<int>(state.range(0))));
    std::size_t bytes = 0;
    for (auto _ : state) {
        // An indent of -1 selects the compact form on one line, which leaves the space argument
        // unused.
        std::string text = document.dump(-1, ' ', /*ensure_ascii=*/true);
        bytes += text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.SetLabel(kNames[state.range(0)]);
}

void WriteRapidJson(benchmark::State& state) {
    const std::string& source = Document(static_cast<int>(state.range(0)));
    rapidjson::Document document;
    document.Parse(source.data(), source.size());
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Created inside the loop so that growing the buffer is part of the cost, matching the
        // fresh string the other two writers return.
        rapidjson::StringBuffer buffer;
        // The ASCII target encoding is what makes this writer escape non-ASCII text; with the
        // default UTF-8 target it would copy those bytes and do less work than the others.
        rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::ASCII<>> writer(buffer);
        document.Accept(writer);
        bytes += buffer.GetSize();
        benchmark::DoNotOptimize(buffer.GetString());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.SetLabel(kNames[state.range(0)]);
}

}  // namespace

// DenseRange includes both ends, giving arguments 0, 1 and 2. A fourth document needs an entry in
// Document, one in kNames and a wider range in all six registrations.
BENCHMARK(ParseOurs)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(ParseNlohmann)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(ParseRapidJson)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(WriteOurs)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(WriteNlohmann)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(WriteRapidJson)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
