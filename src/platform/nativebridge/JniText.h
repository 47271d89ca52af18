#pragma once
// Text across JNI as UTF-16, for the JNI files only. The VM's own UTF-8 functions use "modified
// UTF-8", which mangles characters beyond the BMP and stops at NUL; these keep every character.
// Bytes that are not valid UTF-8 become U+FFFD on the way in; lone surrogates on the way out.
#include <jni.h>

#include <string>
#include <string_view>

namespace platform::jni {

// A new local reference, or null with an exception pending (out of memory).
jstring toJava(JNIEnv* env, std::string_view text);
std::string fromJava(JNIEnv* env, jstring text);

}  // namespace platform::jni
