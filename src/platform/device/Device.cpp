/*
 * Finds the user's language from the environment and keeps a random id for the device in a file
 * under the persistent data path. The language comes from the first locale variable that is set,
 * which parseLocale splits into subtags and looks up in a table. The id is read from its file if
 * it is well formed; otherwise a new one is made, written to a temporary file and renamed into
 * place. It is then cached in function statics, so later calls for the same directory do not touch
 * the disk.
 */
#include "platform/device/Device.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

struct LanguageCode {
    std::string_view code;
    SystemLanguage language;
};

// Several codes may map to one language, such as "he" and "iw" for Hebrew. Chinese and Hindi are
// absent because parseLocale handles them before it searches here.
constexpr std::array<LanguageCode, 45> kCodes = {{
    {"af", SystemLanguage::Afrikaans},     {"ar", SystemLanguage::Arabic},        {"eu", SystemLanguage::Basque},
    {"be", SystemLanguage::Belarusian},    {"bg", SystemLanguage::Bulgarian},     {"ca", SystemLanguage::Catalan},
    {"cs", SystemLanguage::Czech},         {"da", SystemLanguage::Danish},        {"nl", SystemLanguage::Dutch},
    {"en", SystemLanguage::English},       {"et", SystemLanguage::Estonian},      {"fo", SystemLanguage::Faroese},
    {"fi", SystemLanguage::Finnish},       {"fr", SystemLanguage::French},        {"de", SystemLanguage::German},
    {"el", SystemLanguage::Greek},         {"he", SystemLanguage::Hebrew},        {"iw", SystemLanguage::Hebrew},
    {"hu", SystemLanguage::Hungarian},     {"is", SystemLanguage::Icelandic},     {"id", SystemLanguage::Indonesian},
    {"in", SystemLanguage::Indonesian},    {"it", SystemLanguage::Italian},       {"ja", SystemLanguage::Japanese},
    {"ko", SystemLanguage::Korean},        {"lv", SystemLanguage::Latvian},       {"lt", SystemLanguage::Lithuanian},
    {"nb", SystemLanguage::Norwegian},     {"nn", SystemLanguage::Norwegian},     {"no", SystemLanguage::Norwegian},
    {"pl", SystemLanguage::Polish},        {"pt", SystemLanguage::Portuguese},    {"ro", SystemLanguage::Romanian},
    {"ru", SystemLanguage::Russian},       {"sr", SystemLanguage::SerboCroatian}, {"hr", SystemLanguage::SerboCroatian},
    {"sh", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak},        {"sl", SystemLanguage::Slovenian},
    {"es", SystemLanguage::Spanish},       {"sv", SystemLanguage::Swedish},       {"th", SystemLanguage::Thai},
    {"tr", SystemLanguage::Turkish},       {"uk", SystemLanguage::Ukrainian},     {"vi", SystemLanguage::Vietnamese},
}};

// Changes ASCII letters only, so the result does not depend on the process locale as tolower
// would.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Accepts exactly the form newId makes. Upper-case digits fail, so a file edited to hold them
// counts as having no id.
bool isHexId(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Four draws of eight hexadecimal digits each give the 32 that isHexId asks for. Going from shift
// 28 down to 0 keeps leading zeros, so the length never varies.
std::string newId() {
    std::random_device device;
    std::string id;
    static constexpr char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 4; ++i) {
        const unsigned value = device();
        for (int shift = 28; shift >= 0; shift -= 4) id.push_back(kHex[(value >> shift) & 0xF]);
    }
    return id;
}

// Judged written only once every byte is on the disk and the file closed: a full disk can
// refuse a write at any of those steps, and an empty id renamed into place would make the next
// start a new device.
bool writeWhole(const fs::path& file, const std::string& text) {
    // O_TRUNC lets a temporary file left by an earlier run be reused; O_NOFOLLOW makes the open
    // fail if the name is a symbolic link.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    bool ok = true;
    // write may take only part of the text, so done tracks how far it got. An interrupted call is
    // repeated from the same place, and a return of 0 counts as failure, so the loop cannot spin
    // without progress.
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    // close stands first in the condition so that the descriptor is released even when an earlier
    // step failed.
    ok = ::close(fd) == 0 && ok;
    return ok;
}

}  // namespace

// The enumerator's number is the index into kNames, so the names must stay in the order of the
// enum. A value past the end gives "Unknown".
const char* systemLanguageName(SystemLanguage language) {
    static constexpr std::array<const char*, 44> kNames = {
        "Afrikaans",  "Arabic",   "Basque",  "Belarusian",    "Bulgarian",  "Catalan",           "Chinese",
        "Czech",      "Danish",   "Dutch",   "English",       "Estonian",   "Faroese",           "Finnish",
        "French",     "German",   "Greek",   "Hebrew",        "Hungarian",  "Icelandic",         "Indonesian",
        "Italian",    "Japanese", "Korean",  "Latvian",       "Lithuanian", "Norwegian",         "Polish",
        "Portuguese", "Romanian", "Russian", "SerboCroatian", "Slovak",     "Slovenian",         "Spanish",
        "Swedish",    "Thai",     "Turkish", "Ukrainian",     "Vietnamese", "ChineseSimplified", "ChineseTraditional",
        "Hindi",      "Unknown"};
    const auto i = static_cast<std::size_t>(language);
    return i < kNames.size() ? kNames[i] : "Unknown";
}

SystemLanguage Device::parseLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]; "-" also separates (BCP 47 style).
    const std::size_t cut = locale.find_first_of(".@");
    // With no codeset or modifier, cut is npos and the whole text is kept. "pt_BR.UTF-8" becomes
    // "pt_br", then language "pt" and rest "br".
    const std::string base = lower(locale.substr(0, cut));
    const std::size_t sep = base.find_first_of("_-");
    const std::string language = base.substr(0, sep);
    const std::string rest = sep == std::string::npos ? std::string() : base.substr(sep + 1);
    if (language == "zh") {
        if (rest.empty()) return SystemLanguage::Chinese;
        // Any of the subtags may carry the script or the region: "zh_TW", "zh-Hant-HK", "zh_Hans_CN".
        std::size_t start = 0;
        // The first subtag that decides wins: "zh_Hans_HK" is Simplified because "hans" comes
        // before "hk". The <= lets a trailing separator yield one empty part, which matches
        // nothing and ends the loop.
        while (start <= rest.size()) {
            const std::size_t end = rest.find_first_of("_-", start);
            const std::string part = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (part == "hant" || part == "tw" || part == "hk" || part == "mo")
                return SystemLanguage::ChineseTraditional;
            if (part == "hans" || part == "cn" || part == "sg") return SystemLanguage::ChineseSimplified;
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return SystemLanguage::Chinese;
    }
    if (language == "hi") return SystemLanguage::Hindi;
    for (const LanguageCode& c : kCodes)
        if (c.code == language) return c.language;
    return SystemLanguage::Unknown;
}

SystemLanguage Device::systemLanguage() {
    // In the order POSIX gives these variables for messages, with an empty one treated as unset.
    // The first non-empty value settles it even if it names no known language: LC_ALL=C with
    // LANG=fr_FR gives Unknown.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return parseLocale(value);
    }
    return SystemLanguage::Unknown;
}

// Returns the same id for as long as the directory stays the same, even when it could not be
// saved. Changing the data path makes the next call read or create the id of the new directory,
// since just one pair is cached.
std::string Device::uniqueIdentifier() {
    // Read once per data directory; the file is the truth across runs.
    static std::string cachedFor;
    static std::string cachedId;
    const std::string dir = Paths::persistentDataPath();
    if (!cachedId.empty() && cachedFor == dir) return cachedId;
    const fs::path file = fs::path(dir) / "device_id";
    std::string id;
    {
        std::ifstream in(file, std::ios::binary);
        if (in) {
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
            // The line break that writeWhole was given after the id has been trimmed by now, so
            // the length check sees the digits alone.
            if (isHexId(text)) {
                id = std::move(text);
            } else {
                Log::warning("Device: [" + file.string() + "] does not hold a device id; a new one replaces it");
            }
        }
    }
    if (id.empty()) {
        id = newId();
        std::error_code ec;
        // The error needs no check here: if the directory is missing, writeWhole cannot open its
        // file and returns false, and rename sets ec afresh.
        fs::create_directories(dir, ec);
        // Kept beside the final file so that the rename stays within one directory and replaces
        // the old id in a single step; a reader finds the old content or the new, not half of one.
        const fs::path tmp = fs::path(file).concat(".tmp");
        const bool written = writeWhole(tmp, id + "\n");
        if (written) fs::rename(tmp, file, ec);
        if (!written || ec) {
            fs::remove(tmp, ec);
            // Still usable for this run; the next run tries again.
            Log::error("Device: [" + file.string() + "] cannot be written; the device id lasts for this run only");
        }
    }
    // Reached after a failed write too, so that later calls do not make a different id during this
    // run.
    cachedFor = dir;
    cachedId = id;
    return id;
}

}  // namespace platform
