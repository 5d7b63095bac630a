/*
 * Makes salted bcrypt strings from passwords and checks passwords against them, using crypt's
 * reentrant calls. Both directions refuse texts over 72 bytes and hash in a zeroed crypt_data of
 * their own, so concurrent calls share no buffer.
 */
#include "common/password/password.h"

#include <crypt.h>
#include <sodium.h>

#include <cstring>
#include <memory>

namespace corvex::password {

namespace {
constexpr int kCost = 10;
constexpr size_t kMaxBytes = 72;
constexpr size_t kHashLength = 60;

// Checks shape only: length, prefix, and the '$' that follows the two cost digits, as in
// "$2a$10$". The length test comes first and keeps hash[6] in range.
bool wellFormed(const std::string& hash) {
    if (hash.size() != kHashLength) return false;
    if (hash.compare(0, 4, "$2a$") != 0 && hash.compare(0, 4, "$2b$") != 0 && hash.compare(0, 4, "$2y$") != 0)
        return false;
    return hash[6] == '$';
}
}  // namespace

Result<std::string> Generate(const std::string& text) {
    if (text.size() > kMaxBytes) return Error("bcrypt: password length exceeds 72 bytes");
    // A repeated sodium_init returns 1, so only a negative result is a failure.
    if (sodium_init() < 0) return Error("bcrypt: no random source");
    unsigned char random[16];
    randombytes_buf(random, sizeof random);
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn("$2a$", kCost, reinterpret_cast<const char*>(random), sizeof random, salt, sizeof salt))
        return Error(std::string("bcrypt: ") + std::strerror(errno));
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    const char* out = crypt_rn(text.c_str(), salt, data.get(), sizeof(crypt_data));
    if (!out || out[0] == '*') return Error("bcrypt: hashing failed");
    std::string hash(out);
    if (hash.size() != kHashLength) return Error("bcrypt: unexpected hash form");
    return hash;
}

bool Verify(const std::string& hash, const std::string& text) {
    if (!wellFormed(hash) || text.size() > kMaxBytes) return false;
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    // The stored hash doubles as the setting: crypt reads prefix, cost and salt from it, so hashes
    // of another cost still verify.
    const char* out = crypt_rn(text.c_str(), hash.c_str(), data.get(), sizeof(crypt_data));
    if (!out || std::strlen(out) != kHashLength) return false;
    return sodium_memcmp(out, hash.c_str(), kHashLength) == 0;
}

}  // namespace corvex::password
