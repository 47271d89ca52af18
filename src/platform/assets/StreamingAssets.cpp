/*
 * Finds the folder of raw files, joins names onto it as URLs, and judges whether a name is fit to
 * be read from there. The folder is a single shared setting: setPath writes it, path() reads it
 * back or derives a default from the assets root, and url() and passesThroughLink build on path().
 * Both name checks work on text that is percent-decoded round by round, so a name is judged in
 * each form a reader might give it. staysInside looks at the text alone, while passesThroughLink
 * asks the file system.
 */
#include "platform/assets/StreamingAssets.h"

#include "platform/assets/Resources.h"

namespace platform {
namespace {

// Being a function-local static, the string is built on first use, so it is ready even for a call
// made during static initialisation. Empty means that no folder has been set.
std::string& configured() {
    static std::string folder;
    return folder;
}

// Gives -1 for a non-digit, which percentDecoded tests for before it uses the value.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Makes one pass only: "%252e" becomes "%2e", not ".", so callers repeat it until the text stops
// changing. A "%" without two hex digits after it is copied as it stands.
std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        int hi = 0, lo = 0;
        if (text[i] == '%' && i + 2 < text.size() && (hi = hexDigit(text[i + 1])) >= 0 &&
            (lo = hexDigit(text[i + 2])) >= 0) {
            // "%2e" gives 2 * 16 + 14 = 46, which is ".".
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Tracks the depth below the folder and stops as soon as it turns negative, so "../a/b" is caught
// although it ends deeper than it starts. "a/../../x" goes 1, 0, -1.
bool climbsOut(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) return true;
    int depth = 0;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part == "..") {
            if (--depth < 0) return true;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
    }
    return false;
}

// Looks only at the parts below `folder`; the folder itself may be a link. symlink_status reports
// on the link itself, where status would follow it and hide it.
bool hasLinkOnTheWay(const std::filesystem::path& folder, std::string_view relative) {
    std::filesystem::path at = folder;
    while (!relative.empty()) {
        const size_t slash = relative.find('/');
        const std::string_view part = relative.substr(0, slash);
        relative = slash == std::string_view::npos ? std::string_view{} : relative.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        at /= std::string(part);
        if (part == "..") continue;  // back to a folder already looked at
        std::error_code ec;
        const auto status = std::filesystem::symlink_status(at, ec);
        if (ec) return false;  // nothing there: nothing to follow
        if (std::filesystem::is_symlink(status)) return true;
    }
    return false;
}

}  // namespace

bool StreamingAssets::passesThroughLink(std::string_view relative) {
    const std::string folder = path();
    if (folder.find("://") != std::string::npos) return false;
    // The file reader takes the name as written, or decoded when that names nothing: look at both.
    std::string text(relative);
    for (int round = 0; round < 4; ++round) {
        if (hasLinkOnTheWay(folder, text)) return true;
        std::string next = percentDecoded(text);
        if (next == text) break;
        text = std::move(next);
    }
    return false;
}

bool StreamingAssets::staysInside(std::string_view relative) {
    // The file reader may decode the name once more than we expect; check every decoding.
    std::string text(relative);
    // Four rounds check the name as written and after up to three decodings. "%252e%252e/x" passes
    // the first two and is refused in the third, as "../x".
    for (int round = 0; round < 4; ++round) {
        if (climbsOut(text)) return false;
        std::string next = percentDecoded(text);
        if (next == text) return true;
        text = std::move(next);
    }
    return false;  // still changing after several decodings: nobody names a file like that
}

std::string StreamingAssets::path() {
    // The setting is read on every call, so a change by setPath takes effect at once. Trailing
    // slashes are then stripped, but a lone "/" is kept, as it is the root.
    std::string folder = configured().empty() ? (Resources::assetsRoot() / "StreamingAssets").string() : configured();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

void StreamingAssets::setPath(const std::filesystem::path& folder) { configured() = folder.string(); }

std::string StreamingAssets::url(std::string_view relative) {
    std::string joined = path();
    if (!relative.empty() && relative.front() != '/') joined.push_back('/');
    joined.append(relative);
    if (joined.find("://") != std::string::npos) return joined;
    return "file://" + joined;
}

}  // namespace platform
