/*
 * Converts raw bytes to Base64 text and back, encoding through AppendBase64 and decoding through
 * libsodium.
 */
#include "common/utils/base64.h"

#include <sodium.h>

#include "framework/response/response.h"

namespace corvex {

std::string EncodeBase64(const std::string& bytes) {
    std::string out;
    AppendBase64(out, bytes);
    return out;
}

Result<std::string> DecodeBase64(const std::string& text) {
    // The extra 3 covers the rounded-down division: 10 characters give 10 / 4 * 3 + 3 = 9 bytes of
    // room.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    size_t len = 0;
    const char* end = nullptr;
    // Given an end pointer, libsodium does not itself fail on trailing characters, hence the
    // second test.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), "\r\n",
                          &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        size_t at = end ? static_cast<size_t>(end - text.data()) : 0;
        return Error("illegal base64 data at input byte " + std::to_string(at));
    }
    out.resize(len);
    return out;
}

}  // namespace corvex
