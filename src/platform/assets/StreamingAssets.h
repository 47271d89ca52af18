#pragma once
// The package's raw files ("<assets>/StreamingAssets/"), read as they are through URL requests
// (file:// on desktop; on a packaged build the folder may itself be a URL).
#include <filesystem>
#include <string>

namespace platform {

class StreamingAssets {
public:
    // Without a trailing "/".
    static std::string path();
    // Tests and tools point it elsewhere; empty goes back to the assets root's folder.
    static void setPath(const std::filesystem::path& folder);
    // "file://" + the folder's path + "/" + relative, or the joined text as it is when the folder
    // is already a URL.
    static std::string url(std::string_view relative);
    // False when the name, as written or after percent-decoding, climbs out of the folder
    // ("../x", "a/../../x", "%2e%2e/x") or holds a NUL.
    static bool staysInside(std::string_view relative);
    // True when the name, as written or percent-decoded, reaches its file through a symbolic link
    // inside the folder (the file itself or a folder on the way). A folder that is a URL has no
    // links to see: false.
    static bool passesThroughLink(std::string_view relative);
};

}  // namespace platform
