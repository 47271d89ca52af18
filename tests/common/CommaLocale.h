#pragma once
// Puts the process's number formatting into a locale with a decimal comma (German) for the
// scope. The locale is compiled once into a private folder with localedef, so the test does not
// depend on which locales the machine has installed. `active()` is false where that is
// impossible (no localedef or no locale sources); the caller skips then.
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace test_support {

class CommaLocale {
public:
    CommaLocale() {
        static const Folder folder{build()};
        if (folder.path.empty()) return;
        ::setenv("LOCPATH", folder.path.c_str(), 1);
        if (const char* old = std::setlocale(LC_NUMERIC, nullptr)) old_ = old;
        active_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }
    ~CommaLocale() {
        std::setlocale(LC_NUMERIC, old_.c_str());
        ::unsetenv("LOCPATH");
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool active() const { return active_; }

private:
    // Removed when the test program ends.
    struct Folder {
        std::string path;
        ~Folder() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    };
    static std::string build() {
        namespace fs = std::filesystem;
        const fs::path folder = fs::temp_directory_path() / ("runaway-locale-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0 && !fs::exists(folder / "de_DE.UTF-8/LC_NUMERIC")) return {};
        return folder.string();
    }

    std::string old_ = "C";
    bool active_ = false;
};

}  // namespace test_support
