/*
 * Converts text between UTF-8 and Java strings through a temporary UTF-16 buffer, keeping no state
 * between calls.
 */
#include "platform/nativebridge/JniText.h"

#include "platform/nativebridge/Utf16Text.h"

namespace platform::jni {

jstring toJava(JNIEnv* env, std::string_view text) {
    const std::u16string u = utf16FromUtf8(text);
    // The length counts UTF-16 units, not characters: one emoji beyond the BMP adds 2.
    return env->NewString(reinterpret_cast<const jchar*>(u.data()), static_cast<jsize>(u.size()));
}

std::string fromJava(JNIEnv* env, jstring text) {
    // Null and an empty Java string both come back as "", so callers cannot tell them apart.
    if (!text) return {};
    const jsize n = env->GetStringLength(text);
    std::u16string u(static_cast<size_t>(n), u'\0');
    // Copies into our own buffer, so there are no pinned characters to release.
    if (n > 0) env->GetStringRegion(text, 0, n, reinterpret_cast<jchar*>(u.data()));
    return utf8FromUtf16(u.data(), u.size());
}

}  // namespace platform::jni
