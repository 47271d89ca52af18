// config_crypt: encrypts or decrypts the packaged configuration ("Config.json") with the DES key
// in force (the development key, or $RUNAWAY_KEY_DIR's), so the configuration can be edited.
//
//   config_crypt encrypt IN OUT   plain JSON text -> Base64 DES cipher text
//   config_crypt decrypt IN OUT   Base64 DES cipher text -> plain JSON text
//
// IN and OUT may be the same file: the input is read completely first, and OUT is only written
// when the whole operation succeeded.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "plugin/Security/DESUtil.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: config_crypt encrypt IN OUT   (plain JSON -> packaged form)\n"
                 "       config_crypt decrypt IN OUT   (packaged form -> plain JSON)\n"
                 "Uses the DES key asset in force; set RUNAWAY_KEY_DIR for deployment keys.\n");
    return 2;
}

bool readAll(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Written beside the target and renamed over it, so a failed write never leaves half a file.
bool writeAll(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) std::filesystem::remove(temp, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return usage();
    const std::string_view mode = argv[1];
    if (mode != "encrypt" && mode != "decrypt") return usage();
    const std::filesystem::path in = argv[2];
    const std::filesystem::path out = argv[3];

    std::string input;
    if (!readAll(in, input)) {
        std::fprintf(stderr, "config_crypt: cannot read %s\n", in.string().c_str());
        return 1;
    }
    std::string output;
    try {
        using VelmoPlugin::Security::DESUtil;
        if (mode == "encrypt") {
            if (input.starts_with("\xEF\xBB\xBF")) input.erase(0, 3);  // editors like to add a BOM
            output = DESUtil::DefaultEncrypt(input);
        } else {
            output = DESUtil::DefaultDecrypt(input);
        }
    } catch (const std::exception& e) {
        // The message names the failure only; keys never appear in it.
        std::fprintf(stderr, "config_crypt: %s failed: %s\n", std::string(mode).c_str(), e.what());
        return 1;
    }
    if (!writeAll(out, output)) {
        std::fprintf(stderr, "config_crypt: cannot write %s\n", out.string().c_str());
        return 1;
    }
    return 0;
}
