// The test host as a user of the bridge sees it: a separate process answering
// the bridge over loopback HTTP.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>

#include "framework/dal/database.h"
#include "tests/support/child_process.h"
#include "tests/support/app_folder.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

// One host process and one folder serve the whole suite, since starting a host for each test would
// repeat the migration. EndsOnSigterm stops that shared host, so a test that needs an answer has
// to run before it.
class TestHostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new testing::TempFolder();
        std::ofstream(dir->file("corvexarc.db")).close();  // the start-up migrates it
        testing::WriteWeatherOff(dir->path());
        // The caller cannot know the port in advance with port 0, so the address is taken from the
        // first line the host prints.
        host = new testing::ChildProcess(
            {std::string(CORVEX_BINARY_DIR) + "/testhost", "--app-dir", dir->path(), "--port", "0"});
        address = host->FirstLine();
    }
    static void TearDownTestSuite() {
        // The host goes first, so that its process has ended before its folder is removed. After
        // EndsOnSigterm the destructor's Stop returns at once, because the process id is already
        // cleared.
        delete host;
        delete dir;
    }
    static std::string apiCall(const std::string& route, const std::string& body = "") {
        httplib::Client client(address.substr(0, address.size() - 1));
        // Two strings make a JSON array, not an object. A JSON body travels as an escaped string
        // inside it.
        nlohmann::json args = {route, body};
        auto res = client.Post("/bridge/ApiCall", args.dump(), "application/json");
        // A failed request gives a text no case expects, so the comparison fails readably instead
        // of reading through an empty result.
        return res ? res->body : "<no answer>";
    }
    static testing::TempFolder* dir;
    static testing::ChildProcess* host;
    static std::string address;
};
testing::TempFolder* TestHostTest::dir = nullptr;
testing::ChildProcess* TestHostTest::host = nullptr;
std::string TestHostTest::address;

TEST_F(TestHostTest, PrintsItsLoopbackAddressFirst) {
    ASSERT_EQ(address.rfind("http://127.0.0.1:", 0), 0u) << address;
    // The other tests cut the last character off the address, which is right only while it is this
    // slash.
    EXPECT_EQ(address.back(), '/');
}

TEST_F(TestHostTest, AnswersRouteTextsAsTheBridgeDoes) {
    struct Case {
        const char* route;
        const char* want;
    };
    // The method is matched by case: "GET:/foo" is parsed and only its path comes back, while
    // "Get:/getInfo" comes back whole, as the unknown PATCH does. Nobody logs in here, so the last
    // three routes stop at the login check.
    const Case cases[] = {
        {"", ""},
        {"GET:", R"({"code":200,"msg":"成功"})"},
        {"GET:/", R"({"code":200,"msg":"成功"})"},
        {"GET:/foo", R"({"code":404,"msg":": /foo"})"},
        {"Get:/getInfo", R"({"code":404,"msg":": Get:/getInfo"})"},
        {"PATCH:/x", R"({"code":404,"msg":": PATCH:/x"})"},
        {"GET:/system/user/list", R"({"code":500,"msg":"用户未登录"})"},
        {"POST:/baseset/nation", R"({"code":500,"msg":"用户未登录"})"},
        {"DELETE:/database/backup/1", R"({"code":500,"msg":"用户未登录"})"},
    };
    for (const auto& c : cases) EXPECT_EQ(apiCall(c.route), c.want) << c.route;
}

TEST_F(TestHostTest, OtherBridgeMethods) {
    httplib::Client client(address.substr(0, address.size() - 1));
    auto set = client.Post("/bridge/SetInMainPage", "[true]", "application/json");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->status, 200);
    // The arguments are a JSON array; a string in place of the boolean is refused with 400.
    auto bad = client.Post("/bridge/SetInMainPage", "[\"yes\"]", "application/json");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    auto help = client.Post("/bridge/OpenHelpPdf", "[]", "application/json");
    ASSERT_TRUE(help);
    // The test folder holds no help.pdf, so the answer has to name the full path inside the
    // application folder.
    EXPECT_NE(help->body.find("帮助文件不存在: " + dir->file("help.pdf")), std::string::npos) << help->body;
    auto page = client.Get("/no/such/file.js");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 404);
}

TEST_F(TestHostTest, ServesThePageAsIsWithTheBridgeScriptFirst) {
    httplib::Client client(address.substr(0, address.size() - 1));
    // Compressing large scripts at the library's default took seconds a file.
    auto page = client.Get("/", {{"Accept-Encoding", "br, gzip"}});
    ASSERT_TRUE(page);
    if (page->status == 404) GTEST_SKIP() << "no built page embedded";
    EXPECT_EQ(page->status, 200);
    // The request offers br and gzip, so a missing header shows that the host chose to send the
    // page uncompressed.
    EXPECT_FALSE(page->has_header("Content-Encoding"));
    size_t bridge = page->body.find("<script src=\"/__testhost/bridge.js\"></script>");
    ASSERT_NE(bridge, std::string::npos);
    EXPECT_LT(bridge, page->body.find("<script", bridge + 1));
    auto script = client.Get("/__testhost/bridge.js");
    ASSERT_TRUE(script);
    EXPECT_NE(script->body.find("window.corvexBridge"), std::string::npos);
}

// Stop gives -1 when the host is killed or dies of a signal, so 0 means it handled SIGTERM and
// exited by itself.
TEST_F(TestHostTest, EndsOnSigterm) { EXPECT_EQ(host->Stop(), 0); }

// --now starts the program's clock at a local time and lets it run: the
// failed login's log row carries that time.
TEST(TestHostClock, NowStartsTheClockAtTheGivenLocalTime) {
    // Declared before the host, so it is destroyed after the host has stopped.
    testing::TempFolder dir;
    std::ofstream(dir.file("corvexarc.db")).close();
    testing::WriteWeatherOff(dir.path());
    testing::ChildProcess host({std::string(CORVEX_BINARY_DIR) + "/testhost", "--app-dir", dir.path(), "--port", "0",
                                "--now", "2020-02-29 07:30:00"});
    std::string address = host.FirstLine();
    ASSERT_EQ(address.rfind("http://127.0.0.1:", 0), 0u) << address;
    httplib::Client client(address.substr(0, address.size() - 1));
    nlohmann::json args = {"POST:/login", R"({"username":"nobody","password":"x"})"};
    ASSERT_TRUE(client.Post("/bridge/ApiCall", args.dump(), "application/json"));
    std::string loginTime;
    // The row may come later than the answer, so this looks up to 100 times, 50 ms apart, and also
    // tries again when the open or the query fails.
    for (int i = 0; i < 100 && loginTime.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        auto db = Database::Open(dir.file("corvexarc.db"));
        if (!db) continue;
        auto rows = (*db)->QueryRows("SELECT login_time FROM sys_logininfor");
        if (rows && !rows->values.empty()) loginTime = std::get<std::string>(rows->values[0][0]);
    }
    // The first 17 characters end after the minute's colon; the seconds stay free because the
    // clock runs on.
    EXPECT_EQ(loginTime.substr(0, 17), "2020-02-29 07:30:") << loginTime;
    EXPECT_EQ(host.Stop(), 0);
}

// Hosts running at once keep their import work files apart, each in a private
// folder of its own that goes when the host ends, also while a browser keeps
// a connection open.
TEST(TestHostImportFolder, EachRunHasAPrivateFolderOfItsOwn) {
    testing::TempFolder app, tmp;
    std::ofstream(app.file("corvexarc.db")).close();
    const char* old = std::getenv("TMPDIR");
    // Copied, because setenv may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", tmp.path().c_str(), 1);
    auto start = [&] {
        return std::make_unique<testing::ChildProcess>(std::vector<std::string>{
            std::string(CORVEX_BINARY_DIR) + "/testhost", "--app-dir", app.path(), "--port", "0"});
    };
    auto first = start();
    auto second = start();
    // Each child got its own copy of the environment when it was spawned, so the variable can go
    // back now, before an assertion can leave the test early.
    if (old) ::setenv("TMPDIR", saved.c_str(), 1);
    else ::unsetenv("TMPDIR");
    const std::string address = first->FirstLine();
    ASSERT_EQ(address.rfind("http://", 0), 0u);
    // Both addresses are awaited before the folders are counted, so that neither host is still
    // starting.
    ASSERT_EQ(second->FirstLine().rfind("http://", 0), 0u);

    std::vector<std::filesystem::path> folders;
    for (const auto& e : std::filesystem::directory_iterator(tmp.path())) folders.push_back(e.path());
    ASSERT_EQ(folders.size(), 2u);
    for (const auto& f : folders) {
        EXPECT_EQ(f.filename().string().rfind("corvexarc-testhost-", 0), 0u) << f;
        // Exactly 0700: full access for the owner and none for group or others.
        EXPECT_EQ(std::filesystem::status(f).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all);
    }
    // A connection kept alive, as a browser keeps its own, does not hold the
    // stop back until the browser flows give up and kill the host, which
    // would leave its folder behind.
    httplib::Client client(address.substr(0, address.size() - 1));
    client.set_keep_alive(true);
    ASSERT_TRUE(client.Post("/bridge/ApiCall", R"(["GET:/getInfo",""])", "application/json"));
    const auto stopping = std::chrono::steady_clock::now();
    // Past four seconds Stop would send SIGKILL and return -1, so an open connection that delays
    // the exit fails here.
    EXPECT_EQ(first->Stop(std::chrono::seconds(4)), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(4));
    EXPECT_EQ(second->Stop(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

TEST(TestHostClock, RefusesATimeThatIsNotOne) {
    testing::TempFolder dir;
    std::ofstream(dir.file("corvexarc.db")).close();
    testing::WriteWeatherOff(dir.path());
    // 2020 is a leap year, so February 29 is accepted above, but February 30 does not exist.
    testing::ChildProcess host({std::string(CORVEX_BINARY_DIR) + "/testhost", "--app-dir", dir.path(), "--port", "0",
                                "--now", "2020-02-30 07:30:00"});
    // The output closes when the host exits, so FirstLine returns empty without waiting out the
    // five seconds.
    EXPECT_EQ(host.FirstLine(std::chrono::seconds(5)), "");
    EXPECT_EQ(host.Stop(), 2);
}

// --tick-ms sets how often the automatic backup looks at its schedule.
TEST(TestHostClock, TickMsDrivesTheAutomaticBackup) {
    testing::TempFolder dir;
    std::ofstream(dir.file("corvexarc.db")).close();
    // The clock starts one second before the 08:30 set below, so the backup falls due almost at
    // once.
    testing::ChildProcess host({std::string(CORVEX_BINARY_DIR) + "/testhost", "--app-dir", dir.path(), "--port", "0",
                                "--now", "2025-03-03 08:29:59", "--tick-ms", "50"});
    ASSERT_EQ(host.FirstLine().rfind("http://127.0.0.1:", 0), 0u);
    {
        // Opened only after the host has printed its address, because the file starts empty and
        // the start-up creates its tables.
        auto db = Database::Open(dir.file("corvexarc.db"));
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE((*db)->Exec("INSERT INTO baseset (is_auto_back_every_day, time_of_every_day_backup) VALUES (1, '08:30')").ok());
    }
    bool made = false;
    for (int i = 0; i < 200 && !made; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::error_code ec;
        // The backup folder may not exist yet; with the error code the loop then has nothing to
        // visit instead of throwing.
        for (const auto& e : std::filesystem::directory_iterator(dir.file("upFiles/backup"), ec))
            made = made || e.path().filename().string().rfind("2025-03-03_0830", 0) == 0;
    }
    EXPECT_TRUE(made);
    EXPECT_EQ(host.Stop(), 0);
    testing::ChildProcess refused({std::string(CORVEX_BINARY_DIR) + "/testhost", "--app-dir", dir.path(), "--port",
                                   "0", "--tick-ms", "0"});
    EXPECT_EQ(refused.FirstLine(std::chrono::seconds(5)), "");
    EXPECT_EQ(refused.Stop(), 2);
}

}  // namespace
}  // namespace corvex
