/*
 * Gives each test its own temporary tree and points the static data path at it for as long as the
 * object lives, so two of them must not overlap.
 */
#pragma once
// A private data directory and assets root for loader tests.
#include <filesystem>

#include "platform/assets/AssetsTestUtil.h"
#include "platform/assets/StreamingAssets.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace update_test {

namespace fs = std::filesystem;

class LoaderRoot {
public:
    // Creates the two asset folders but not data or data/Update, which code under test must make.
    explicit LoaderRoot(std::string_view tag) : root_(tag), assets_(root_.path() / "assets") {
        fs::create_directories(root_.path() / "assets/Resources");
        fs::create_directories(root_.path() / "assets/StreamingAssets");
        platform::Paths::setPersistentDataPath(root_.path() / "data");
        platform::StreamingAssets::setPath({});
    }
    // Runs before the members are destroyed, so the path is reset first.
    ~LoaderRoot() { platform::Paths::setPersistentDataPath({}); }

    fs::path root() const { return root_.path(); }
    fs::path data() const { return root_.path() / "data"; }
    fs::path update() const { return root_.path() / "data/Update"; }
    fs::path resources() const { return root_.path() / "assets/Resources"; }
    fs::path streaming() const { return root_.path() / "assets/StreamingAssets"; }

private:
    // Must stay declared before assets_, whose initialiser uses its path.
    assets_test::TempRoot root_;
    assets_test::ScopedAssetsRoot assets_;
};

}  // namespace update_test
