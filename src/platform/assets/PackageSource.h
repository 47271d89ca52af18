#pragma once
// The game's content from one zip file (made from the assets folder by tools/pack_assets), as
// a phone reads it from inside its package. Opening checks the archive's directory against its
// entries, so a damaged or truncated file is refused at start with the reason; an entry whose
// bytes do not match their checksum fails its read with the reason.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/core/AssetSource.h"

namespace platform {

class PackageSource final : public AssetSource {
public:
    // Null, with the reason in `error`, when the file is missing or not a sound zip archive.
    static std::shared_ptr<PackageSource> open(const std::filesystem::path& file, std::string& error);

    struct Extra {
        std::string entry;           // where it goes in the package ("ui/fonts/DejaVuSans.ttf")
        std::filesystem::path file;  // read from here
    };
    // Writes every file under `folder` (entries relative to it, in name order) and the extras
    // into a new `package`. False with the reason in `error`; nothing is left behind then.
    static bool pack(const std::filesystem::path& folder, const std::vector<Extra>& extras,
                     const std::filesystem::path& package, std::string& error);
    ~PackageSource() override;
    PackageSource(const PackageSource&) = delete;
    PackageSource& operator=(const PackageSource&) = delete;

    bool read(const std::string& relative, std::vector<unsigned char>& out, std::string& error) const override;
    bool isFile(const std::string& relative) const override;
    bool isDirectory(const std::string& relative) const override;
    std::vector<std::string> list(const std::string& relative) const override;
    std::optional<std::filesystem::path> localFile(const std::string&) const override { return std::nullopt; }
    std::string describe() const override;
    size_t fileCount() const { return files_.size(); }

private:
    PackageSource() = default;
    std::filesystem::path file_;
    mutable std::mutex mutex_;                              // libzip's archive handle is not for two threads at once
    void* archive_ = nullptr;                               // zip_t*
    std::map<std::string, unsigned long long> files_;       // entry path -> index
    std::map<std::string, std::set<std::string>> folders_;  // folder ("" the top) -> names inside
};

}  // namespace platform
