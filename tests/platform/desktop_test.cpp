// The single-instance lock and the desktop opener.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/desktop.h"
#include "tests/platform/x11_harness.h"

namespace corvex {
namespace {

using namespace corvex::testing;

// The process id keeps test runs going on side by side from claiming each other's locks, and
// `what` separates tests within one run: "lock" in process 4242 gives "corvex-test-lock-4242".
std::string UniqueLockName(const char* what) {
    return std::string("corvex-test-") + what + "-" + std::to_string(::getpid());
}

TEST(SingleInstance, OneHolderAtATimeAndFreeAgainAfterwards) {
    const std::string name = UniqueLockName("lock");
    {
        auto first = ClaimSingleInstance(name);
        ASSERT_TRUE(first.ok()) << first.message();
        EXPECT_TRUE(first->held());
        // The claim is refused even though the same process holds the first one, so a lock counts
        // holders, not processes.
        auto second = ClaimSingleInstance(name);
        EXPECT_FALSE(second.ok());
        // Another name is another lock.
        EXPECT_TRUE(ClaimSingleInstance(name + "-other").ok());
    }
    // Leaving the block destroyed `first`, which gave the name back. This result is a temporary,
    // so it is dropped at the end of the statement.
    EXPECT_TRUE(ClaimSingleInstance(name).ok());
    EXPECT_FALSE(ClaimSingleInstance("").ok());
    EXPECT_FALSE(ClaimSingleInstance(std::string(200, 'x')).ok());
}

// A stand-in desktop opener on PATH that notes its arguments and its pid.
class OpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        bin_ = tmp_.path() / "bin";
        std::filesystem::create_directories(bin_);
        log_ = tmp_.path() / "args.txt";
        pidFile_ = tmp_.path() / "pid.txt";
        WriteOpener("sleep 0");
        // Saved for TearDown. The stub's folder goes in front of the old value, so the stub hides
        // an installed xdg-open while sh, mv and sleep are still found.
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (bin_.string() + ":" + oldPath_).c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", oldPath_.c_str(), 1); }

    // Each argument on a line of its own, then the pid; then `tail` runs.
    void WriteOpener(const std::string& tail) {
        std::ofstream stub(bin_ / "xdg-open");
        // Arguments are logged before the pid file appears, and the pid file is renamed into place
        // whole. Once WaitForPid succeeds, the log is therefore complete and the number is not
        // half written.
        stub << "#!/bin/sh\n"
             << "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << log_.string() << "'; done\n"
             << "echo $$ > '" << pidFile_.string() << ".tmp' && mv '" << pidFile_.string() << ".tmp' '"
             << pidFile_.string() << "'\n"
             << tail << "\n";
        // Flushes the script and ends the write access; Linux refuses to execute a file that is
        // still open for writing.
        stub.close();
        std::filesystem::permissions(bin_ / "xdg-open", std::filesystem::perms::owner_all);
    }
    std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Gives back a value of 0 or less when no pid could be read within five seconds, so callers
    // check for > 0.
    long WaitForPid() {
        long pid = -1;
        WaitUntil(
            [&] {
                std::ifstream in(pidFile_);
                return static_cast<bool>(in >> pid);
            },
            5s);
        return pid;
    }

    TempDir tmp_;
    std::filesystem::path bin_, log_, pidFile_;
    std::string oldPath_;
};

TEST_F(OpenerTest, PassesTheTargetAsOneLiteralArgumentAndReapsTheOpener) {
    struct Case {
        std::string target;
        std::string received;
    };
    // Any shell that interpreted the third target would create this file; the last check of the
    // test looks for it.
    const std::string marker = (tmp_.path() / "pwned").string();
    const std::vector<Case> cases = {
        {"/opt/corvex/help.pdf", "/opt/corvex/help.pdf"},
        {"/opt/My Files/帮助 文件.pdf", "/opt/My Files/帮助 文件.pdf"},
        {"/x/a;touch " + marker + ";$(touch " + marker + ")`touch " + marker + "`'\".pdf",
         "/x/a;touch " + marker + ";$(touch " + marker + ")`touch " + marker + "`'\".pdf"},
        {"https://example.com/?a=1&b=2", "https://example.com/?a=1&b=2"},
        // Never read as one of the opener's options.
        {"--help", "./--help"},
    };
    for (const auto& c : cases) {
        // The stub appends to its log, and a pid file from the previous case would end the wait at
        // once with the wrong pid.
        std::filesystem::remove(log_);
        std::filesystem::remove(pidFile_);
        Status opened = OpenWithDefaultApp(c.target);
        ASSERT_TRUE(opened.ok()) << opened.message();
        const long pid = WaitForPid();
        ASSERT_GT(pid, 0) << c.target;
        // A process that has exited keeps its /proc entry until its parent waits for it, so the
        // entry vanishing shows reaping and not just exit.
        EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists("/proc/" + std::to_string(pid)); }, 5s))
            << "the finished opener of " << c.target << " was not reaped";
        // A target split at its space would show up here as two lines.
        EXPECT_EQ(Read(log_), c.received + "\n");
    }
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(OpenerTest, ReturnsAtOnceAndTheOpenerDoesNotInheritTheLock) {
    const std::string name = UniqueLockName("inherit");
    // Three seconds outlast the one-second bound below, so a call that waited for the opener would
    // fail the test.
    WriteOpener("sleep 3");
    auto lock = ClaimSingleInstance(name);
    ASSERT_TRUE(lock.ok()) << lock.message();

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(OpenWithDefaultApp("/tmp/file.pdf").ok());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    const long pid = WaitForPid();
    ASSERT_GT(pid, 0);

    // With our copy released, the lock is free although the opener still runs.
    lock = Result<SingleInstanceLock>(Error("released"));
    // Checked before the claim, since a free lock proves nothing about inheritance once the opener
    // has ended.
    EXPECT_TRUE(std::filesystem::exists("/proc/" + std::to_string(pid)));
    EXPECT_TRUE(ClaimSingleInstance(name).ok());
    EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists("/proc/" + std::to_string(pid)); }, 10s));
}

TEST_F(OpenerTest, FailsWithoutAnOpenerOrATarget) {
    ::setenv("PATH", tmp_.path().c_str(), 1);  // a folder without xdg-open
    Status missing = OpenWithDefaultApp("/tmp/file.pdf");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.message().find("xdg-open"), std::string::npos) << missing.message();
    EXPECT_FALSE(OpenWithDefaultApp("").ok());
}

}  // namespace
}  // namespace corvex
