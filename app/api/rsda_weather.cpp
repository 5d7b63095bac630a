/*
 * Answers the two weather routes from settings loaded out of the program's folder, keeping no
 * state between calls.
 */
#include "app/api/rsda_weather.h"

#include "app/api/dispatcher.h"
#include "app/service/rsda/weather_settings.h"
#include "app/service/rsda/weather_token.h"
#include "config/config.h"
#include "framework/datetime/datetime.h"

namespace corvex {

namespace {

Answer handleWeatherConfig(const RouteCall&) {
    const WeatherSettings s = LoadWeatherSettings(ExeDir());
    // When disabled, the answer holds the flag alone, so callers must check enabled before reading
    // the addresses.
    if (!s.Enabled) return successData(Json{{"enabled", false}});
    return successData(Json{{"enabled", true},
                            {"ipLocationUrl", s.IpLocationUrl},
                            {"geocodingHost", s.GeocodingHost},
                            {"forecastHost", s.ForecastHost},
                            {"apiHost", s.ApiHost}});
}

Answer handleWeatherToken(const RouteCall&) {
    // The current Unix time is passed in, so the token is made for the moment of the request.
    return successData(MakeWeatherToken(LoadWeatherSettings(ExeDir()), TimeValue::Now().Unix()));
}

}  // namespace

std::vector<Route> WeatherRoutes() {
    return {
        {"*", "weatherConfig", "", handleWeatherConfig},
        {"*", "weatherToken", "", handleWeatherToken},
    };
}

}  // namespace corvex
