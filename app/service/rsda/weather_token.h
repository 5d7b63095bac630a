#pragma once
// The weather service's token: a JSON Web Token signed with Ed25519 (EdDSA),
// made by the back end so that the signing key never reaches the page.
#include <cstdint>
#include <string>

#include "app/service/rsda/weather_settings.h"

namespace corvex {

// How long a token is valid, in seconds.
inline constexpr int64_t kWeatherTokenSeconds = 540;

// header {"alg":"EdDSA","kid":apiKey} . claims {"sub":projectId,"iat":now,
// "exp":now + 540} . signature, each Base64url without padding. "" when the
// panel is off, a credential or the weather host is missing, or the key is
// not an Ed25519 private key in a PKCS#8 PEM block.
std::string MakeWeatherToken(const WeatherSettings& settings, int64_t nowSeconds);

}  // namespace corvex
