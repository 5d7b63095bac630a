#pragma once
// The dashboard weather panel's settings: "weather.yaml" in the application
// folder, an installation's own file. Only the back end reads it; the
// credentials leave it in nothing but a signed token.
#include <string>

#include "framework/result/result.h"

namespace corvex {

inline constexpr const char* kWeatherSettingsFile = "weather.yaml";

struct WeatherSettings {
    bool Enabled = true;
    // Addresses with their scheme, no trailing "/": the IP-location request
    // whole, the others the host the page puts its paths on.
    std::string IpLocationUrl = "https://ipinfo.io/json";
    std::string GeocodingHost = "https://geocoding-api.open-meteo.com";
    std::string ForecastHost = "https://api.open-meteo.com";
    std::string ApiHost;  // the weather account's own host; none by default
    std::string ApiKey;
    std::string ProjectId;
    std::string PrivateKey;  // PEM text
};

// The settings of a YAML text; a missing key keeps its default. Refused: text
// that is not YAML, a value of the wrong kind, a scheme other than https, or
// http to anything but this machine (a loopback address or "localhost").
Result<WeatherSettings> DecodeWeatherSettings(const std::string& yamlText);

// The settings of appDir's file: the defaults when there is none; the panel
// off when the file cannot be read or is refused.
WeatherSettings LoadWeatherSettings(const std::string& appDir);

}  // namespace corvex
