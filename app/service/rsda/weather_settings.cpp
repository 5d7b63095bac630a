/*
 * Reads the weather settings from a YAML file and checks them before use. Loading gathers the
 * file's text and hands it to the decoder, which first copies the given values over the defaults
 * and then checks each non-empty address and rewrites it to a uniform form with scheme. The
 * decoder reports the first problem as an error; the loader turns a decoding error into settings
 * with weather switched off. A file that does not exist is no failure and gives the plain
 * defaults.
 */
#include "app/service/rsda/weather_settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <tuple>

#include <yaml-cpp/yaml.h>

namespace corvex {

namespace {

bool isHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// Path and query characters the page may put in a fetch address as they stand.
bool isPathChar(char c) {
    // The range test must come before strchr, which would also match a zero byte as the end of its
    // list. Spaces, control characters and bytes outside ASCII fail the range.
    return c > ' ' && c < 0x7f && !std::strchr("\"'<>\\^`{|}", c);
}

bool isLoopback(const std::string& host) {
    if (host == "localhost" || host == "[::1]") return true;
    if (host.rfind("127.", 0) != 0) return false;
    int parts = 0;
    // The "<=" gives a trailing dot one more round with an empty part, so "127.0.0.1." is refused.
    for (size_t at = 0; at <= host.size();) {
        size_t dot = host.find('.', at);
        if (dot == std::string::npos) dot = host.size();
        const std::string part = host.substr(at, dot - at);
        // The digit test stops a name that merely begins with "127.". The length test precedes
        // std::stoi, which would throw on a number too large for int.
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(part) > 255)
            return false;
        ++parts;
        at = dot + 1;
    }
    return parts == 4;
}

// "host[:port]" with a host of letters, digits, dots and hyphens, or "[::1]".
bool isAuthority(const std::string& authority, std::string& host) {
    // Without a colon this is npos and the whole text becomes the host. The bracketed form has
    // colons of its own, so its port separator is set by position instead.
    size_t colon = authority.rfind(':');
    if (authority.rfind("[::1]", 0) == 0) colon = authority.size() > 5 ? 5 : std::string::npos;
    host = authority.substr(0, colon);
    if (colon != std::string::npos) {
        const std::string port = authority.substr(colon + 1);
        // Five digits make at most 99999, which std::stoi can hold, before the limit of 65535 is
        // applied. A colon with nothing after it is refused.
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(port) > 65535)
            return false;
    }
    if (host == "[::1]") return true;
    if (host.empty()) return false;
    // A user name before the host is refused too, as "@" is not a host character.
    for (char c : host)
        if (!isHostChar(c)) return false;
    return true;
}

// The address of a setting with its scheme: none means https; http only to
// this machine. withPath: a path and query may follow the host.
Result<std::string> addressOf(const char* key, std::string text, bool withPath) {
    const auto refuse = [key](const std::string& why) { return Error(std::string(key) + ": " + why); };
    std::string scheme = "https";
    // The first "://" ends the scheme wherever it stands, so an address without a scheme but with
    // "://" in its query is refused. Only the scheme is lowercased: "HTTP" becomes "http".
    if (size_t sep = text.find("://"); sep != std::string::npos) {
        scheme = text.substr(0, sep);
        for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        text.erase(0, sep + 3);
    }
    if (scheme != "https" && scheme != "http") return refuse("only https is allowed");
    // A query or fragment may follow the host directly, so all three characters end the authority.
    size_t end = text.find_first_of("/?#");
    const std::string authority = text.substr(0, end);
    std::string rest = end == std::string::npos ? "" : text.substr(end);
    std::string host;
    if (!isAuthority(authority, host)) return refuse("not a host name");
    if (scheme == "http" && !isLoopback(host)) return refuse("http is allowed only to this machine");
    // A lone "/" is accepted and then dropped, so a host setting is stored without a trailing
    // slash.
    if (!withPath && !rest.empty() && rest != "/") return refuse("a host without a path");
    if (!withPath) rest.clear();
    for (char c : rest)
        if (!isPathChar(c)) return refuse("not an address");
    return scheme + "://" + authority + rest;
}

// A text setting; absent or null keeps the default, anything but a scalar is refused.
Status readText(const YAML::Node& root, const char* key, std::string& into) {
    // On a const node, looking up a missing key yields an invalid node and does not add the key to
    // the map.
    YAML::Node v = root[key];
    if (!v || v.IsNull()) return {};
    if (!v.IsScalar()) return Error(std::string(key) + ": not a text");
    std::string text = v.as<std::string>();
    const size_t first = text.find_first_not_of(" \t\r\n");
    // With two spaces before "abc" and one after, first is 2 and the last kept index 4, so 4 - 2 +
    // 1 = 3 characters remain. A blank text keeps the default, as an absent one does.
    text = first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    if (!text.empty()) into = std::move(text);
    return {};
}

}  // namespace

Result<WeatherSettings> DecodeWeatherSettings(const std::string& yamlText) {
    WeatherSettings s;
    // YAML::Load throws on malformed text and as<bool>() on a value that is no boolean; both
    // become an ordinary error here.
    try {
        YAML::Node root = YAML::Load(yamlText);
        if (!root || root.IsNull()) return s;
        if (!root.IsMap()) return Error("not a map of settings");
        if (YAML::Node on = root["enabled"]; on && !on.IsNull()) s.Enabled = on.as<bool>();
        // Pairs each key with the field it fills. The three credentials are only trimmed; the
        // addresses are checked in the loop further down.
        for (auto [key, into] : {std::pair{"ipLocationUrl", &s.IpLocationUrl}, {"geocodingHost", &s.GeocodingHost},
                                 {"forecastHost", &s.ForecastHost}, {"apiHost", &s.ApiHost}, {"apiKey", &s.ApiKey},
                                 {"projectId", &s.ProjectId}, {"privateKey", &s.PrivateKey}}) {
            if (Status st = readText(root, key, *into); !st) return st.error();
        }
    } catch (const std::exception& e) {
        return Error(e.what());
    }
    for (auto [key, address, withPath] : {std::tuple{"ipLocationUrl", &s.IpLocationUrl, true},
                                          {"geocodingHost", &s.GeocodingHost, false},
                                          {"forecastHost", &s.ForecastHost, false}, {"apiHost", &s.ApiHost, false}}) {
        // An empty address stays empty and is no error.
        if (address->empty()) continue;
        auto checked = addressOf(key, *address, withPath);
        if (!checked) return checked.error();
        *address = std::move(*checked);
    }
    return s;
}

WeatherSettings LoadWeatherSettings(const std::string& appDir) {
    WeatherSettings off;
    off.Enabled = false;
    const std::string path = appDir + "/" + kWeatherSettingsFile;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Only a missing file means defaults. One that exists but cannot be opened, for example for
    // lack of permission, switches weather off.
    if (fd < 0) return errno == ENOENT ? WeatherSettings{} : off;
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) != 0) {
        // A read interrupted by a signal is simply repeated; any other error discards the part
        // already read, so a truncated text is never decoded.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return off;
        }
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    auto decoded = DecodeWeatherSettings(text);
    return decoded ? std::move(*decoded) : off;
}

}  // namespace corvex
