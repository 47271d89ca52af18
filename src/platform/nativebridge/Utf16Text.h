#pragma once
// UTF-8 <-> UTF-16 as text crosses into Java. Invalid UTF-8 (bad sequences, overlong forms,
// encoded surrogates) becomes U+FFFD one byte at a time; a lone surrogate becomes U+FFFD.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::jni {

std::u16string utf16FromUtf8(std::string_view text);
std::string utf8FromUtf16(const char16_t* text, size_t length);

}  // namespace platform::jni
