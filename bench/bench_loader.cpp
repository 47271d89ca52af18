// The asset loader and the localization: what a cached lookup, a bundle load, a built-in load and
// a blocking file:// request cost, and string-table lookups with and without formatting, with
// fmt::format of the same text as the reference.
//
//   build/<release dir>/bench/bench_loader --benchmark_min_time=1

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/assets/BundleWriter.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/net/WebRequest.h"
#include "platform/scene/Engine.h"
#include "plugin/Localization/LocalizedDict.h"
#include "plugin/Localization/LocalizedUtil.h"
#include "plugin/Update/ResManager.h"

namespace {

namespace fs = std::filesystem;
using VelmoPlugin::Update::ResManager;

// A data directory with one downloaded bundle and an assets root with one built-in resource.
struct LoaderFixture {
    // The files are written and both roots set before the engine is created, so nothing in it
    // starts up against another directory. The process id in the path keeps simultaneous runs
    // apart.
    LoaderFixture() {
        platform::Log::setConsoleEnabled(false);
        root = fs::temp_directory_path() / ("runaway_bench_loader_" + std::to_string(::getpid()));
        fs::create_directories(root / "assets/Resources/ui");
        // The same 4096 bytes go into the resource, the raw file and the bundle, so the load
        // figures differ by the route taken and not by size.
        const std::string payload(4096, 'x');
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything reads it.
        std::ofstream(root / "assets/Resources/ui/panel.txt") << payload;
        std::ofstream(root / "raw.txt") << payload;
        // The file name has _!_ where the name passed to Load, ui/atlas, has a slash.
        platform::BundleWriter::write(root / "data/Update/ui_!_atlas",
                                      {platform::BundleWriter::text("atlas.txt", payload)});
        ::setenv("RUNAWAY_ASSETS", (root / "assets").c_str(), 1);
        platform::Paths::setPersistentDataPath(root / "data");
        engine = std::make_unique<platform::Engine>();
        manager = ResManager::Ins();
    }
    ~LoaderFixture() {
        // Reset by hand because members are destroyed only after this body: the engine would
        // otherwise outlive the directory it was set up with.
        engine.reset();
        fs::remove_all(root);
    }
    fs::path root;
    std::unique_ptr<platform::Engine> engine;
    // Borrowed from ResManager::Ins() and not deleted here.
    ResManager* manager = nullptr;
};

// Built by the first benchmark that asks, outside its timed loop, and shared by the later ones, so
// the manager's cache carries over from one benchmark to the next.
LoaderFixture& fixture() {
    static LoaderFixture f;
    return f;
}

void BM_LoadCachedBundleAsset(benchmark::State& state) {
    ResManager* m = fixture().manager;
    // This untimed load fills the cache, so even the first timed iteration is a repeat lookup.
    m->Load("ui/atlas", platform::ResourceType::Text);
    for (auto _ : state) benchmark::DoNotOptimize(m->Load("ui/atlas", platform::ResourceType::Text));
}
BENCHMARK(BM_LoadCachedBundleAsset);

void BM_LoadFromBundle(benchmark::State& state) {
    ResManager* m = fixture().manager;
    for (auto _ : state) {
        // Without this, every load after the first would be answered from the cache. The clearing
        // itself is inside the timing.
        m->CachedObjects.clear();
        benchmark::DoNotOptimize(m->Load("ui/atlas", platform::ResourceType::Text));
    }
}
BENCHMARK(BM_LoadFromBundle);

void BM_LoadBuiltInResource(benchmark::State& state) {
    ResManager* m = fixture().manager;
    for (auto _ : state) benchmark::DoNotOptimize(m->Load("ui/panel", platform::ResourceType::Text));
}
BENCHMARK(BM_LoadBuiltInResource);

void BM_FileUrlRequestBlocking(benchmark::State& state) {
    const std::string url = "file://" + (fixture().root / "raw.txt").string();
    for (auto _ : state) {
        auto request = platform::WebRequest::get(url);
        // Blocks until the request is finished, so the figure covers creating it, waiting and
        // reading the file.
        request->wait();
        benchmark::DoNotOptimize(request->bytes().data());
    }
}
BENCHMARK(BM_FileUrlRequestBlocking);

// Reads the same raw.txt as the request benchmark; the gap between the two is what the request
// machinery adds or saves.
void BM_IfstreamReadReference(benchmark::State& state) {
    const fs::path path = fixture().root / "raw.txt";
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_IfstreamReadReference);

// May be called repeatedly, since assigning by key overwrites the same entries. It silences the
// log itself because the lookup benchmarks do not use the fixture.
void fillTable() {
    platform::Log::setConsoleEnabled(false);
    auto& dict = VelmoPlugin::Localization::LocalizedDict::Ins().Dict;
    for (int i = 0; i < 200; ++i) dict["key." + std::to_string(i)] = "Text number " + std::to_string(i);
    // The $$$ stands where the text in BM_FmtFormatReference has its line break.
    dict["revive.message"] = "Spend {0} diamonds to keep running.$$$Time left: {1} s";
}

void BM_LookupPlain(benchmark::State& state) {
    fillTable();
    for (auto _ : state) benchmark::DoNotOptimize(VelmoPlugin::Localization::LocalizedUtil::t("key.117"));
}
BENCHMARK(BM_LookupPlain);

void BM_LookupFormatted(benchmark::State& state) {
    fillTable();
    // Built once outside the loop, so packing the arguments is not part of the lookup's figure.
    const VelmoPlugin::Localization::LocalizedArgs args{400, 3.5};
    for (auto _ : state) benchmark::DoNotOptimize(VelmoPlugin::Localization::LocalizedUtil::t("revive.message", args));
}
BENCHMARK(BM_LookupFormatted);

// Formatting alone, without a table lookup; the result begins "Spend 400 diamonds" and ends "Time
// left: 3.5 s".
void BM_FmtFormatReference(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(fmt::format("Spend {0} diamonds to keep running.\r\nTime left: {1} s", 400, 3.5));
}
BENCHMARK(BM_FmtFormatReference);

}  // namespace

BENCHMARK_MAIN();
