#pragma once
// Every application folder a test makes for the test host or the window gets
// weather settings that keep the dashboard's panel off, so that no test asks
// an outside host. A test of the panel writes its own, naming loopback mocks.
#include <filesystem>
#include <fstream>

namespace corvex::testing {

inline void WriteWeatherOff(const std::filesystem::path& appFolder) {
    std::ofstream(appFolder / "weather.yaml") << "enabled: false\n";
}

}  // namespace corvex::testing
