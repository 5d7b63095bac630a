/*
 * Builds a signed weather token from the settings. The key's PEM block is reduced to its DER
 * bytes, which must start with the fixed Ed25519 prefix; the 32 bytes after it are the seed of the
 * key pair. Header and claims are dumped as JSON, encoded and joined by a dot, and the signature
 * over exactly that text becomes the third part. Each refusal gives an empty string, so a caller
 * has one case to test.
 */
#include "app/service/rsda/weather_token.h"

#include <sodium.h>

#include <array>
#include <cstring>

#include <nlohmann/json.hpp>

#include "common/utils/base64.h"

namespace corvex {

namespace {

// The DER of a PKCS#8 Ed25519 private key up to its 32-byte seed.
constexpr std::array<unsigned char, 16> kEd25519Pkcs8Prefix = {0x30, 0x2e, 0x02, 0x01, 0x00, 0x30, 0x05, 0x06,
                                                               0x03, 0x2b, 0x65, 0x70, 0x04, 0x22, 0x04, 0x20};

std::string base64url(const unsigned char* bytes, size_t size) {
    // The encoded length counts a closing NUL, so the buffer is one longer than the text: 64
    // signature bytes need 87, and the resize below leaves 86.
    std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes, size, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    out.resize(std::strlen(out.c_str()));
    return out;
}
std::string base64url(const std::string& text) {
    return base64url(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// The DER bytes between a PEM block's marker lines; "" when there is no block.
std::string pemBody(const std::string& pem) {
    const size_t begin = pem.find("-----BEGIN ");
    if (begin == std::string::npos) return "";
    const size_t bodyStart = pem.find('\n', begin);
    const size_t end = pem.find("-----END ", begin);
    // A begin marker without a line end, or without an end marker after it, counts as no block.
    if (bodyStart == std::string::npos || end == std::string::npos || end < bodyStart) return "";
    std::string body;
    for (char c : pem.substr(bodyStart, end - bodyStart))
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') body += c;
    auto der = DecodeBase64(body);
    return der ? std::move(*der) : "";
}

}  // namespace

std::string MakeWeatherToken(const WeatherSettings& settings, int64_t nowSeconds) {
    if (!settings.Enabled || settings.ApiHost.empty() || settings.ApiKey.empty() || settings.ProjectId.empty())
        return "";
    std::string der = pemBody(settings.PrivateKey);
    // The size, 16 + 32 = 48 bytes, is compared first, so memcmp never reads past a shorter or
    // empty der.
    const bool ed25519 = der.size() == kEd25519Pkcs8Prefix.size() + crypto_sign_SEEDBYTES &&
                         std::memcmp(der.data(), kEd25519Pkcs8Prefix.data(), kEd25519Pkcs8Prefix.size()) == 0;
    // sodium_init gives 1 when the library is already set up, so only a negative result is a
    // failure.
    if (!ed25519 || sodium_init() < 0) {
        sodium_memzero(der.data(), der.size());
        return "";
    }
    // Keys in this order: the service reads the texts as they are signed.
    nlohmann::ordered_json header = {{"alg", "EdDSA"}, {"kid", settings.ApiKey}};
    nlohmann::ordered_json claims = {
        {"sub", settings.ProjectId}, {"iat", nowSeconds}, {"exp", nowSeconds + kWeatherTokenSeconds}};
    const std::string input = base64url(header.dump()) + "." + base64url(claims.dump());

    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_seed_keypair(publicKey, secretKey,
                             reinterpret_cast<const unsigned char*>(der.data()) + kEd25519Pkcs8Prefix.size());
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(input.data()), input.size(),
                         secretKey);
    sodium_memzero(secretKey, sizeof secretKey);
    sodium_memzero(der.data(), der.size());
    return input + "." + base64url(signature, sizeof signature);
}

}  // namespace corvex
