// The weather panel's two routes through ApiCall: the settings file of the
// application folder, the addresses the page may reach, and the signed token.
#include <sodium.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/app/api/statistics_fixture.h"

namespace corvex {
namespace {

// The Ed25519 example key of RFC 8037 (public; for tests only).
const char* const kTestKeyBody = "MC4CAQAwBQYDK2VwBCIEIJ1hsZ3v/VpguoRK9JLsLMREScVpezJpGXA7rAMcrn9g";
const char* const kTestSeedHex = "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60";
// The X25519 example key of RFC 8410: PKCS#8, 48 bytes, but not for signing.
const char* const kX25519KeyBody = "MC4CAQAwBQYDK2VuBCIEINTuctv5E1hK1bbY8fdp+K06/nwoy/HU++CXqI9EdVhC";
// An EC P-256 key in PKCS#8.
const char* const kP256KeyBody =
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg8e3HbOu3RCnfxuDZ\n"
    "MqjPDcaOBxCDA52nQbm8FyH43LqhRANCAAQNP43IEjGH+jOC05AFV3KorIRyw7tp\n"
    "F559ZI2BxW+og0EzY/sWgSFsPLZ/ML1Fs0dZ6oL+65uUm50123RDBp4Z";
const char* const kWantToken =
    "eyJhbGciOiJFZERTQSIsImtpZCI6IkFCQ0RFMTIzNDUifQ."
    "eyJzdWIiOiJQUk9KMTIzNDU2IiwiaWF0IjoxNzAwMDAwMDAwLCJleHAiOjE3MDAwMDA1NDB9."
    "pL4bzEoxraIAPRuZJqT9CKf45zEPYYH0x10GqoEqicK9wvMMh1iRStKpz5lwaMHsV0f8DMm-9OhdS-fc9OKuDQ";

std::string pem(const std::string& body) {
    return "-----BEGIN PRIVATE KEY-----\n" + body + "\n-----END PRIVATE KEY-----\n";
}

// A settings file: the given lines, then the private key as a block.
std::string settingsText(const std::string& lines, const std::string& key = "") {
    std::string text = lines;
    if (!key.empty()) {
        text += "privateKey: |\n";
        size_t at = 0;
        while (at < key.size()) {
            size_t nl = key.find('\n', at);
            if (nl == std::string::npos) nl = key.size();
            text += "  " + key.substr(at, nl - at) + "\n";
            at = nl + 1;
        }
    }
    return text;
}

const std::string kAccount = "apiHost: abc1234xyz.re.qweatherapi.com\napiKey: ABCDE12345\nprojectId: PROJ123456\n";

class WeatherRoutes : public testing::StatisticsFixture {
protected:
    void SetUp() override {
        StatisticsFixture::SetUp();
        SetClock(TimeValue::FromUnix(1700000000));
    }
    void writeSettings(const std::string& text) { std::ofstream(dir.file("weather.yaml")) << text; }
    Json config() {
        Json a = call("POST:/rsda/baseinfo/weatherConfig", "");
        EXPECT_EQ(a["code"], 200) << a.dump();
        EXPECT_EQ(a["msg"], "成功");
        return a["data"];
    }
    std::string token() {
        Json a = call("GET:/rsda/baseinfo/weatherToken", "{\"ignored\":1}");
        EXPECT_EQ(a["code"], 200) << a.dump();
        return a["data"].get<std::string>();
    }
    void expectPanelOff(const std::string& why) {
        EXPECT_EQ(config(), (Json{{"enabled", false}})) << why;
        EXPECT_EQ(token(), "") << why;
    }
};

TEST_F(WeatherRoutes, WithoutAFileThePanelTriesTheOpenServicesAndHasNoToken) {
    EXPECT_EQ(config(), (Json{{"enabled", true},
                              {"ipLocationUrl", "https://ipinfo.io/json"},
                              {"geocodingHost", "https://geocoding-api.open-meteo.com"},
                              {"forecastHost", "https://api.open-meteo.com"},
                              {"apiHost", ""}}));
    EXPECT_EQ(token(), "");
    // an empty file, or one naming only some keys, keeps the other defaults
    writeSettings("");
    EXPECT_EQ(config()["forecastHost"], "https://api.open-meteo.com");
    writeSettings("apiKey: ABCDE12345\nforecastHost:\n");
    EXPECT_EQ(config()["forecastHost"], "https://api.open-meteo.com");
    EXPECT_EQ(token(), "");
}

TEST_F(WeatherRoutes, TheExampleFileOfTheRepositoryReadsAsTheDefaults) {
    std::filesystem::copy_file(std::string(CORVEX_SOURCE_DIR) + "/weather.example.yaml", dir.file("weather.yaml"));
    EXPECT_EQ(config(), (Json{{"enabled", true},
                              {"ipLocationUrl", "https://ipinfo.io/json"},
                              {"geocodingHost", "https://geocoding-api.open-meteo.com"},
                              {"forecastHost", "https://api.open-meteo.com"},
                              {"apiHost", ""}}));
    EXPECT_EQ(token(), "");
}

TEST_F(WeatherRoutes, TheTokenIsSignedWithTheInstallationsKeyOnTheProgramClock) {
    writeSettings(settingsText(kAccount, pem(kTestKeyBody)));
    EXPECT_EQ(token(), kWantToken);
    Json c = config();
    EXPECT_EQ(c["apiHost"], "https://abc1234xyz.re.qweatherapi.com");

    // A new token per call, on the clock as it runs; it verifies with the key's public half.
    SetClock(TimeValue::FromUnix(1700000123));
    const std::string later = token();
    const size_t dot = later.rfind('.');
    ASSERT_NE(dot, std::string::npos);
    const std::string input = later.substr(0, dot);
    EXPECT_EQ(input.substr(input.find('.') + 1), "eyJzdWIiOiJQUk9KMTIzNDU2IiwiaWF0IjoxNzAwMDAwMTIzLCJleHAiOjE3MDAwMDA2NjN9");
    unsigned char seed[32], pk[32], sk[64], sig[64];
    size_t seedLen = 0, sigLen = 0;
    ASSERT_EQ(sodium_hex2bin(seed, 32, kTestSeedHex, 64, nullptr, &seedLen, nullptr), 0);
    crypto_sign_seed_keypair(pk, sk, seed);
    const std::string sigText = later.substr(dot + 1);
    ASSERT_EQ(sodium_base642bin(sig, 64, sigText.c_str(), sigText.size(), nullptr, &sigLen, nullptr,
                                sodium_base64_VARIANT_URLSAFE_NO_PADDING),
              0);
    EXPECT_EQ(crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char*>(input.data()), input.size(), pk),
              0);

    // The key reaches no answer, in any form.
    for (const std::string route : {"GET:/rsda/baseinfo/weatherConfig", "GET:/rsda/baseinfo/weatherToken"}) {
        const std::string text = callText(route);
        for (const std::string secret : {kTestKeyBody, "nWGxne/9WmC6hEr0kuwsxERJxWl7MmkZcDusAxyuf2A",
                                         "nWGxne_9WmC6hEr0kuwsxERJxWl7MmkZcDusAxyuf2A", kTestSeedHex, "PRIVATE KEY"})
            EXPECT_EQ(text.find(secret), std::string::npos) << route;
    }
}

TEST_F(WeatherRoutes, NoTokenWithoutEveryCredentialOrWithAnotherKey) {
    struct Case {
        const char* why;
        std::string text;
    } cases[] = {
        {"no key", settingsText(kAccount)},
        {"no key id", settingsText("apiHost: h.example.com\nprojectId: PROJ123456\n", pem(kTestKeyBody))},
        {"no project", settingsText("apiHost: h.example.com\napiKey: ABCDE12345\n", pem(kTestKeyBody))},
        {"no weather host", settingsText("apiKey: ABCDE12345\nprojectId: PROJ123456\n", pem(kTestKeyBody))},
        {"no marker lines", settingsText(kAccount, kTestKeyBody)},
        {"not Base64", settingsText(kAccount, pem("MC4CAQAwBQYDK2VwBCIEIJ1hsZ3v*VpguoRK9JLsLMREScVpezJpGXA7rAMcrn9g"))},
        {"cut short", settingsText(kAccount, pem("MC4CAQAwBQYDK2VwBCIEIJ1hsZ3v/VpguoRK9JLsLMREScVpezJpGXA7rAMc"))},
        {"an X25519 key", settingsText(kAccount, pem(kX25519KeyBody))},
        {"an EC key", settingsText(kAccount, pem(kP256KeyBody))},
        {"panel off", settingsText("enabled: false\n" + kAccount, pem(kTestKeyBody))},
    };
    for (const auto& c : cases) {
        writeSettings(c.text);
        EXPECT_EQ(token(), "") << c.why;
    }
}

TEST_F(WeatherRoutes, AddressesWithoutASchemeAreHttpsAndPlainHttpOnlyReachesThisMachine) {
    writeSettings(settingsText("ipLocationUrl: http://127.0.0.1:8001/json?lang=zh\n"
                               "geocodingHost: http://localhost:8002/\n"
                               "forecastHost: HTTPS://forecast.example.com:8443\n"
                               "apiHost: http://127.0.0.1:8004\napiKey: ABCDE12345\nprojectId: PROJ123456\n",
                               pem(kTestKeyBody)));
    EXPECT_EQ(config(), (Json{{"enabled", true},
                              {"ipLocationUrl", "http://127.0.0.1:8001/json?lang=zh"},
                              {"geocodingHost", "http://localhost:8002"},
                              {"forecastHost", "https://forecast.example.com:8443"},
                              {"apiHost", "http://127.0.0.1:8004"}}));
    EXPECT_NE(token(), "");

    // One address that breaks the rule refuses the whole file: nothing is asked outside.
    for (const std::string line : {"forecastHost: http://api.open-meteo.com", "apiHost: http://10.0.0.5:8080",
                                   "ipLocationUrl: http://ipinfo.io/json", "geocodingHost: ftp://127.0.0.1",
                                   "geocodingHost: http://127.0.0.1.example.com", "forecastHost: api.open-meteo.com/v1",
                                   "apiHost: user@h.example.com", "ipLocationUrl: https://ipinfo.io/<script>",
                                   "apiHost: [a, b]", "enabled: maybe", "enabled: false", "{ not yaml", "- a list"}) {
        writeSettings(settingsText(line + "\napiKey: ABCDE12345\nprojectId: PROJ123456\n", pem(kTestKeyBody)));
        expectPanelOff(line);
    }
}

TEST_F(WeatherRoutes, AnUnreadableFileTurnsThePanelOff) {
    std::filesystem::create_directory(dir.file("weather.yaml"));
    expectPanelOff("a folder");
    std::filesystem::remove(dir.file("weather.yaml"));
    if (::geteuid() != 0) {
        writeSettings(kAccount);
        ::chmod(dir.file("weather.yaml").c_str(), 0);
        expectPanelOff("no read permission");
    }
}

}  // namespace
}  // namespace corvex
