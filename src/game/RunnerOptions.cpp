/*
 * Turns the command line into a RunnerOptions. One pass over the arguments fills a struct of
 * defaults; an option with a value moves the index past that value, and the first bad argument
 * ends the pass with a message in error and no result. Options that exclude each other are
 * compared after the pass, so their order does not matter. Number texts go through helpers that
 * accept them only if the whole text is used up.
 */
#include "game/RunnerOptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace game {
namespace {

bool toDouble(const std::string& s, double& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The end check refuses "1.5s", where parsing stops at the "s". from_chars also reads "inf"
    // and "nan", which isfinite turns away.
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

template <class T>
bool toInt(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Decimal only: "0x10" stops after the 0 and fails. A value too large for T fails through ec,
    // and a minus sign fails for an unsigned T such as the seed.
    return ec == std::errc() && p == s.data() + s.size();
}

std::vector<std::string> splitList(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    // Empty parts are dropped, so "A,,B," gives A and B. The <= lets a start just past a trailing
    // comma through; the part there is empty and the loop ends.
    while (start <= s.size()) {
        size_t comma = s.find(',', start);
        std::string part = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!part.empty()) out.push_back(part);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

}  // namespace

const char* runnerUsage() {
    return "usage: runaway [--headless] [--scene NAME] [--seed N] [--frame-time S] [--fixed-step S]\n"
           "               [--duration S | --frames N] [--data-dir DIR] [--assets FILE.zip] [--screen WxH]\n"
           "               [--plugin desktop|jvm:CLASSPATH] [--autoplay] [--touch] [--safe-area L,T,R,B] "
           "[--autoplay-gives-up S] [--frame-stats] [--classic] "
           "[--input FILE] [--trace FILE] [--trace-keys "
           "K1,K2,...] [--trace-nodes "
           "N1,N2,...] [--trace-drawn N1,N2,...]\n"
           "               [--replay FILE | --replay-code CODE] [--share-code FILE]\n";
}

std::string defaultDataDir() {
    // An empty variable counts as unset, here and for HOME. With neither, the directory is
    // relative to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/runaway";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/runaway";
    return ".runaway";
}

std::optional<RunnerOptions> parseRunnerOptions(const std::vector<std::string>& args, std::string& error) {
    RunnerOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like, so "--scene --headless" names a scene
        // "--headless". It advances the loop's own i, which keeps the value from being read as an
        // option.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--touch") {
            o.touch = true;
        } else if (a == "--classic") {
            o.classic = true;
        } else if (a == "--safe-area") {
            if (!value(v)) return std::nullopt;
            std::vector<std::string> parts = splitList(v);
            // splitList() would turn "1,,2,3,4" into four parts, so the double comma is refused
            // separately.
            bool ok = parts.size() == 4 && v.find(",,") == std::string::npos;
            for (size_t k = 0; ok && k < 4; ++k) {
                double d;
                ok = toDouble(parts[k], d) && d >= 0 && d < 100000;
                if (ok) o.safeArea[k] = static_cast<float>(d);
            }
            // The comma operator sets error first and then returns nullopt; the other one-line
            // failures below do the same.
            if (!ok) return error = "bad --safe-area '" + v + "' (expected L,T,R,B in pixels)", std::nullopt;
        } else if (a == "--frame-stats") {
            o.frameStats = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad argument later in the line still fails.
            o.help = true;
        } else if (a == "--scene") {
            if (!value(o.scene)) return std::nullopt;
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            if (!toInt(v, o.seed)) return error = "bad --seed '" + v + "'", std::nullopt;
            o.seedGiven = true;
        } else if (a == "--autoplay-gives-up") {
            if (!value(v)) return std::nullopt;
            double d;
            if (!toDouble(v, d) || d < 0) return error = "bad " + a + " '" + v + "'", std::nullopt;
            // Giving the bot's time limit also turns the bot on, with no need for --autoplay. A
            // limit of 0 is accepted, as only negative values mean never.
            o.autoplay = true;
            o.botGivesUp = d;
        } else if (a == "--frame-time" || a == "--fixed-step" || a == "--duration") {
            if (!value(v)) return std::nullopt;
            double d;
            // Zero is refused as well, unlike for --frames below.
            if (!toDouble(v, d) || d <= 0) return error = "bad " + a + " '" + v + "'", std::nullopt;
            if (a == "--frame-time")
                o.frameTime = d;
            else if (a == "--fixed-step")
                o.fixedStep = d;
            else
                o.duration = d;
        } else if (a == "--frames") {
            if (!value(v)) return std::nullopt;
            long long n;
            if (!toInt(v, n) || n < 0) return error = "bad --frames '" + v + "'", std::nullopt;
            o.frames = n;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (a == "--assets") {
            if (!value(o.assetsPackage)) return std::nullopt;
            // An empty name would otherwise mean the assets folder, as if the option had not been
            // given.
            if (o.assetsPackage.empty()) return error = "--assets needs a file", std::nullopt;
        } else if (a == "--screen") {
            if (!value(v)) return std::nullopt;
            size_t x = v.find('x');
            int w, h;
            // Splits at the first "x": "1080x1920" gives 1080 and 1920, while "1080x1920x2" fails
            // because "1920x2" is not a whole number.
            if (x == std::string::npos || !toInt(v.substr(0, x), w) || !toInt(v.substr(x + 1), h) || w <= 0 || h <= 0)
                return error = "bad --screen '" + v + "' (expected WxH)", std::nullopt;
            o.screenWidth = w;
            o.screenHeight = h;
        } else if (a == "--plugin") {
            if (!value(o.plugin)) return std::nullopt;
            // The size test refuses a bare "jvm:", which has no class path after its four
            // characters.
            if (o.plugin != "desktop" && !(o.plugin.starts_with("jvm:") && o.plugin.size() > 4))
                return error = "bad --plugin '" + o.plugin + "' (expected desktop or jvm:CLASSPATH)", std::nullopt;
        } else if (a == "--input") {
            if (!value(o.inputFile)) return std::nullopt;
        } else if (a == "--replay") {
            if (!value(o.replayFile)) return std::nullopt;
        } else if (a == "--share-code") {
            if (!value(o.shareFile)) return std::nullopt;
        } else if (a == "--replay-code") {
            if (!value(o.replayCode)) return std::nullopt;
        } else if (a == "--trace") {
            if (!value(o.traceFile)) return std::nullopt;
        } else if (a == "--trace-keys") {
            if (!value(v)) return std::nullopt;
            // A repeated list option replaces the earlier list instead of adding to it.
            o.traceKeys = splitList(v);
        } else if (a == "--trace-nodes") {
            if (!value(v)) return std::nullopt;
            o.traceNodes = splitList(v);
        } else if (a == "--trace-drawn") {
            if (!value(v)) return std::nullopt;
            o.traceDrawn = splitList(v);
        } else {
            error = "unknown argument '" + a + "'";
            return std::nullopt;
        }
    }
    // Compared by content, so an empty value counts as not given.
    if (!o.replayFile.empty() && !o.replayCode.empty()) {
        error = "give --replay or --replay-code, not both";
        return std::nullopt;
    }
    // These are optionals and the test is whether they were set, so "--frames 0" also conflicts
    // with --duration.
    if (o.duration && o.frames) {
        error = "give --duration or --frames, not both";
        return std::nullopt;
    }
    return o;
}

}  // namespace game
