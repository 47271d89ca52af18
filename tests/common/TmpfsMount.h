#pragma once
// A small tmpfs mounted at a folder for the scope, to show what a full or read-only disk does.
// The test program first moves into a mount namespace of its own where it can, so a mount never
// outlives it even if it crashes; the mount is also undone on leaving the scope. Mounting needs
// root (as in CI); `ok()` is false elsewhere and `why()` says what failed, for a skip message.
#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace test_support {

class TmpfsMount {
public:
    TmpfsMount(const std::filesystem::path& at, const std::string& size) : at_(at) {
        privateNamespace();
        std::filesystem::create_directories(at_);
        const std::string options = "size=" + size + ",mode=0755";
        if (::mount("tmpfs", at_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~TmpfsMount() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool ok() const { return mounted_; }
    const std::string& why() const { return why_; }
    bool remountReadOnly() {
        return ::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

private:
    static void privateNamespace() {
        static const bool done = [] {
            // Fails in a program that already runs threads; the scope's unmount still cleans up.
            if (::unshare(CLONE_NEWNS) != 0) return false;
            return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        }();
        (void)done;
    }

    std::filesystem::path at_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace test_support
