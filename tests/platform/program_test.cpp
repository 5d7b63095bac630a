// The built program, started as a person starts it: from a folder of its own
// with its database beside it, on a private X server or with no display.
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "framework/dal/database.h"
#include "platform/desktop.h"
#include "tests/platform/x11_harness.h"
#include "tests/support/app_folder.h"

namespace corvex {
namespace {

using namespace corvex::testing;

const char* const kTitle = "Corvex人事档案管理系统 单机版";
// The login button's fill: drawn only once the page has mounted its login form.
constexpr unsigned long kLoginButtonColour = 0x409EFF;
// The sidebar's background: drawn only inside the main page's frame.
constexpr unsigned long kSidebarColour = 0x304156;
// The sidebar's background in dark mode.
constexpr unsigned long kDarkSidebarColour = 0x141414;
const char* const kRunningNotice = "提示\n程序已经在运行中，请勿重复打开！\n";
const char* const kMissingDatabase = "启动失败\n数据库文件不存在: corvexarc.db\n\n请确保数据库文件存在于程序目录中\n";

std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class ProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { xvfb_ = SharedXvfb(); }

    void SetUp() override {
        binary_ = std::filesystem::path(CORVEX_BINARY_DIR) / "corvexarc";
        if (!std::filesystem::exists(binary_)) GTEST_SKIP() << "corvexarc is not built";
        // The programs run in a network namespace of their own, so a copy that
        // someone runs on this machine (or a parallel test) neither blocks
        // these tests nor is disturbed by them.
        netns_ = IsolatedNetworkNamespace();
        if (netns_ < 0) {
            auto probe = ClaimSingleInstance(kSingleInstanceName);
            if (!probe.ok()) GTEST_SKIP() << "another copy of the program runs on this machine";
        }
        home_ = tmp_.path() / "home";
        elsewhere_ = tmp_.path() / "elsewhere";
        std::filesystem::create_directories(home_);
        std::filesystem::create_directories(elsewhere_);
        std::filesystem::create_directories(tmp_.path() / "tmp");
        // Outside links opened by the page go nowhere.
        bin_ = tmp_.path() / "stub-bin";
        std::filesystem::create_directories(bin_);
        std::ofstream(bin_ / "xdg-open") << "#!/bin/sh\nexit 0\n";
        std::filesystem::permissions(bin_ / "xdg-open", std::filesystem::perms::owner_all);
    }

    // A folder holding a copy of the program and, when asked, a database.
    std::filesystem::path Install(const std::filesystem::path& folder, bool withDatabase) {
        std::filesystem::create_directories(folder);
        // A hard link is the program under another path (and what it reads as
        // its own path); a copy where links are not possible.
        std::error_code ec;
        std::filesystem::create_hard_link(binary_, folder / "corvexarc", ec);
        if (ec) {
            std::filesystem::copy_file(binary_, folder / "corvexarc", std::filesystem::copy_options::overwrite_existing);
        }
        if (withDatabase) PutDatabase(folder);
        return folder / "corvexarc";
    }
    void PutDatabase(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        const auto shipped = std::filesystem::path(CORVEX_BINARY_DIR) / "corvexarc.db";
        if (std::filesystem::exists(shipped)) {
            std::filesystem::copy_file(shipped, folder / "corvexarc.db",
                                       std::filesystem::copy_options::overwrite_existing);
        } else {
            std::ofstream(folder / "corvexarc.db");  // an empty file is an empty database
        }
        WriteWeatherOff(folder);
    }

    // Starts the program from `workdir` (default: a folder other than its own).
    bool Launch(ChildProcess& child, const std::filesystem::path& exe, bool withDisplay, const std::string& tag,
                const std::filesystem::path& workdir = {}) {
        ChildProcess::Options options;
        options.env = EnvironmentWith({
            {"DISPLAY", withDisplay && xvfb_ ? xvfb_->display() : ""},
            {"WAYLAND_DISPLAY", ""},
            {"GDK_BACKEND", "x11"},
            {"HOME", home_.string()},
            {"TMPDIR", (tmp_.path() / "tmp").string()},
            {"XDG_DATA_HOME", (home_ / "data").string()},
            {"XDG_CACHE_HOME", (home_ / "cache").string()},
            {"XDG_CONFIG_HOME", (home_ / "config").string()},
            {"GSETTINGS_BACKEND", "memory"},
            {"NO_AT_BRIDGE", "1"},
            {"PATH", bin_.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")},
        });
        options.netns = netns_;
        options.workdir = (workdir.empty() ? elsewhere_ : workdir).string();
        options.stdoutPath = (tmp_.path() / (tag + ".out")).string();
        options.stderrPath = (tmp_.path() / (tag + ".err")).string();
        return child.Start(exe.string(), {}, options);
    }
    std::string Stderr(const std::string& tag) { return ReadText(tmp_.path() / (tag + ".err")); }
    // The program's import work folder under the temporary folder it is given.
    std::filesystem::path ImportWorkFolder() {
        return tmp_.path() / "tmp" / ("corvexarc-import-" + std::to_string(::geteuid()));
    }

    // Waits until the page has mounted its login form: its button is drawn.
    bool loginPageDrawn(XWindowId window) {
        return WaitUntil([&] { return x_.CountPixels(window, kLoginButtonColour) > 2000; }, 60s);
    }

    void RequireDisplay() {
        if (!xvfb_) GTEST_SKIP() << "Xvfb is not available";
        ASSERT_TRUE(x_.Open(xvfb_->display()));
    }

    static inline XvfbServer* xvfb_ = nullptr;
    int netns_ = -1;
    TempDir tmp_;
    std::filesystem::path binary_, home_, elsewhere_, bin_;
    XClient x_;
};

TEST_F(ProgramTest, OpensItsTitledWindowAndTheLoginPageClosesAtOnce) {
    RequireDisplay();
    const auto exe = Install(tmp_.path() / "app", true);
    ChildProcess app;
    ASSERT_TRUE(Launch(app, exe, true, "app"));
    auto window = x_.WaitForWindowOf(app.pid(), 60s, kTitle);
    ASSERT_TRUE(window) << Stderr("app");
    EXPECT_EQ(window->width, 1280);
    EXPECT_EQ(window->height, 800);

    // Once the login page is drawn, the close button closes the window: no
    // screen past the login page has been reached.
    EXPECT_TRUE(loginPageDrawn(window->id))
        << Stderr("app");
    ASSERT_TRUE(app.running()) << Stderr("app");
    x_.RequestClose(window->id);
    EXPECT_EQ(app.WaitExit(20s), std::optional<int>(0)) << Stderr("app");
    EXPECT_FALSE(x_.Exists(window->id));
}

TEST_F(ProgramTest, SecondStartShowsTheNoticeAndLeavesTheFirstRunning) {
    RequireDisplay();
    const auto exe = Install(tmp_.path() / "app", true);
    ChildProcess first;
    ASSERT_TRUE(Launch(first, exe, true, "first"));
    auto window = x_.WaitForWindowOf(first.pid(), 60s, kTitle);
    ASSERT_TRUE(window) << Stderr("first");

    // On the desktop: a message box, and exit code 0 once it is closed.
    ChildProcess second;
    ASSERT_TRUE(Launch(second, exe, true, "second"));
    auto notice = x_.WaitForWindowOf(second.pid(), 30s, "提示");
    ASSERT_TRUE(notice) << Stderr("second");
    EXPECT_TRUE(second.running());
    x_.RequestClose(notice->id);
    EXPECT_EQ(second.WaitExit(15s), std::optional<int>(0));

    // The running copy's import work files are left alone by the refused start.
    const auto working = ImportWorkFolder() / "nation_import_1_abcdef.xlsx";
    std::ofstream(working) << "an import of the first copy";

    // With no display the same notice goes to standard error.
    ChildProcess third;
    ASSERT_TRUE(Launch(third, exe, false, "third"));
    EXPECT_EQ(third.WaitExit(15s), std::optional<int>(0));
    EXPECT_EQ(Stderr("third"), kRunningNotice);

    // A copy installed elsewhere is the same program: one per machine.
    const auto other = Install(tmp_.path() / "other", true);
    ChildProcess fourth;
    ASSERT_TRUE(Launch(fourth, other, false, "fourth"));
    EXPECT_EQ(fourth.WaitExit(15s), std::optional<int>(0));
    EXPECT_EQ(Stderr("fourth"), kRunningNotice);
    EXPECT_TRUE(std::filesystem::exists(working));

    ASSERT_TRUE(first.running());
    EXPECT_TRUE(x_.Exists(window->id));
    x_.RequestClose(window->id);
    EXPECT_EQ(first.WaitExit(20s), std::optional<int>(0)) << Stderr("first");
}

TEST_F(ProgramTest, MissingDatabaseStopsWithItsMessage) {
    const auto exe = Install(tmp_.path() / "app", false);
    // The working folder's file does not count: only the program's own folder.
    PutDatabase(elsewhere_);

    ChildProcess headless;
    ASSERT_TRUE(Launch(headless, exe, false, "headless"));
    EXPECT_EQ(headless.WaitExit(15s), std::optional<int>(1));
    EXPECT_EQ(Stderr("headless"), kMissingDatabase);
    EXPECT_FALSE(std::filesystem::exists(tmp_.path() / "app" / "corvexarc.db")) << "the program made a database";

    RequireDisplay();
    ChildProcess shown;
    ASSERT_TRUE(Launch(shown, exe, true, "shown"));
    auto box = x_.WaitForWindowOf(shown.pid(), 30s, "启动失败");
    ASSERT_TRUE(box) << Stderr("shown");
    EXPECT_TRUE(shown.running());
    x_.RequestClose(box->id);
    EXPECT_EQ(shown.WaitExit(15s), std::optional<int>(1));
}

// What an import killed with the program left in the work folder goes at the
// next start, whatever else stops that start.
TEST_F(ProgramTest, StartEmptiesTheImportWorkFolderAndKeepsItPrivate) {
    const auto exe = Install(tmp_.path() / "app", false);
    const auto folder = ImportWorkFolder();
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "user_import_AbCdEf_a.xlsx") << "left by a killed import";
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
    ChildProcess headless;
    ASSERT_TRUE(Launch(headless, exe, false, "leftovers"));
    EXPECT_EQ(headless.WaitExit(15s), std::optional<int>(1));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

// Where the program looks for its database. With no display a start that
// gets past the database check ends with the window's own error and code 0.
TEST_F(ProgramTest, ApplicationFolderIsTheProgramsOwnOrTheBuildOutputForTemporaryCopies) {
    struct Case {
        const char* name;
        std::string exeFolder;  // below the test folder
        bool dbBesideExe;
        bool dbInBuildBin;  // <working folder>/build/bin
        int exitCode;
    };
    const std::vector<Case> cases = {
        {"own folder", "Programs/corvex", true, false, 0},
        {"own folder, database only in build/bin", "Programs/corvex", false, true, 1},
        {"below AppData", "AppData/Local/corvex", false, true, 0},
        {"below AppData, database only beside it", "AppData/Local/corvex", true, false, 1},
        {"below Temp", "Temp/corvex", false, true, 0},
        {"name holding Temp", "MyTempFiles/corvex", false, true, 0},
        {"lower-case temp is an ordinary folder", "temp/corvex", true, false, 0},
        {"lower-case appdata is an ordinary folder", "appdata/corvex", false, true, 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        const auto root = tmp_.path() / ("case" + std::to_string(n++));
        const auto work = root / "work";
        std::filesystem::create_directories(work);
        const auto exe = Install(root / c.exeFolder, c.dbBesideExe);
        if (c.dbInBuildBin) PutDatabase(work / "build" / "bin");
        ChildProcess child;
        ASSERT_TRUE(Launch(child, exe, false, "case", work));
        EXPECT_EQ(child.WaitExit(15s), std::optional<int>(c.exitCode)) << c.name << "\n" << Stderr("case");
        const std::string err = Stderr("case");
        if (c.exitCode == 1) {
            EXPECT_EQ(err, kMissingDatabase) << c.name;
        } else {
            EXPECT_EQ(err.rfind("错误\n", 0), 0u) << c.name << ": " << err;
        }
    }
}


// The whole road as a person takes it: the real page in the real window logs
// the administrator in through the bridge; afterwards the close button only
// asks the page, which confirms, logs out and quits.
TEST_F(ProgramTest, AdministratorLogsInThroughThePageAndClosingAsksFirst) {
    RequireDisplay();
    auto xdotool = FindProgram("xdotool");
    if (!xdotool) GTEST_SKIP() << "xdotool is not installed";
    const auto passwordFile = std::filesystem::path(CORVEX_BINARY_DIR) / "initial-admin-password.txt";
    if (!std::filesystem::exists(passwordFile)) GTEST_SKIP() << "no shipped database password";
    std::string password = ReadText(passwordFile);
    while (!password.empty() && (password.back() == '\n' || password.back() == '\r')) password.pop_back();

    const auto folder = tmp_.path() / "app";
    const auto exe = Install(folder, true);
    ChildProcess app;
    ASSERT_TRUE(Launch(app, exe, true, "app"));
    auto window = x_.WaitForWindowOf(app.pid(), 60s, kTitle);
    ASSERT_TRUE(window) << Stderr("app");

    auto logRows = [&](const std::string& msg) -> int64_t {
        auto db = Database::Open((folder / "corvexarc.db").string());
        if (!db) return -1;
        return (*db)->QueryInt("SELECT count(*) FROM sys_logininfor WHERE user_name = 'admin' AND msg = ?", {msg})
            .value_or(-1);
    };
    auto keys = [&](const std::vector<std::string>& args) {
        ChildProcess tool;
        ChildProcess::Options options;
        options.env = EnvironmentWith({{"DISPLAY", xvfb_->display()}});
        ASSERT_TRUE(tool.Start(*xdotool, args, options));
        EXPECT_EQ(tool.WaitExit(20s), std::optional<int>(0));
    };

    // With no window manager the keyboard follows the pointer; the login page
    // puts the cursor in the account field once it is drawn.
    ASSERT_TRUE(loginPageDrawn(window->id))
        << Stderr("app");
    std::this_thread::sleep_for(300ms);
    keys({"mousemove", "--window", std::to_string(window->id), "20", "20"});
    keys({"type", "--delay", "10", "admin"});
    keys({"key", "Tab"});
    keys({"type", "--delay", "10", password});
    keys({"key", "Return"});
    EXPECT_TRUE(WaitUntil([&] { return logRows("登录成功") == 1; }, 20s)) << Stderr("app");

    // Past the login page the close button keeps the window and asks the page.
    // The main page has told the program so before its sidebar is drawn.
    ASSERT_TRUE(WaitUntil([&] { return x_.CountPixels(window->id, kSidebarColour) > 50000; }, 60s))
        << Stderr("app");

    // The navbar's light/dark switch redraws the whole page, both ways.
    const std::string themeSwitch[] = {"mousemove", "--window", std::to_string(window->id), "1175", "23", "click", "1"};
    keys({std::begin(themeSwitch), std::end(themeSwitch)});
    EXPECT_TRUE(WaitUntil([&] { return x_.CountPixels(window->id, kDarkSidebarColour) > 50000; }, 30s));
    keys({std::begin(themeSwitch), std::end(themeSwitch)});
    ASSERT_TRUE(WaitUntil([&] { return x_.CountPixels(window->id, kSidebarColour) > 50000; }, 30s));

    x_.RequestClose(window->id);
    // The confirmation's overlay darkens the sidebar.
    EXPECT_TRUE(WaitUntil([&] { return x_.CountPixels(window->id, kSidebarColour) < 1000; }, 30s));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(app.running()) << Stderr("app");
    EXPECT_TRUE(x_.Exists(window->id));
    keys({"key", "Return"});  // "确定要退出系统吗？" → 确定
    EXPECT_EQ(app.WaitExit(20s), std::optional<int>(0)) << Stderr("app");
    EXPECT_EQ(logRows("退出成功"), 1);  // the logout writes it; QuitApp adds none
}

}  // namespace
}  // namespace corvex
