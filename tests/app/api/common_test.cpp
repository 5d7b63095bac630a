/*
 * Sends requests for stored files through Dispatch and checks both the answer and what is left on
 * disk. Each test gets its own temporary folder, which serves as the application folder and holds
 * the database, the uploads and a file outside them. The database, the application folder and the
 * current user are set outside the fixture object, so SetUp must put them in place before a
 * request and TearDown must reset them for the next test. Table-driven tests cover path spelling
 * and links, while the rest follow deletion, encoding, opening and fallbacks step by step.
 */
#include "app/api/common.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/api/dispatcher.h"
#include "config/config.h"
#include "framework/dal/migrate.h"
#include "framework/session/current_user.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

class CommonRoutesTest : public ::testing::Test {
protected:
    // The avatar folder has to be created before the writes, since an ofstream makes no missing
    // folders and write would fail without a word. A failed ASSERT here skips the test body, but
    // TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(InitDatabase(dir.file("corvexarc.db")).ok());
        SetExeDir(dir.path());
        auto u = std::make_shared<UserTokenResponse>();
        u->UserId = 1;
        u->UserName = "admin";
        SetCurrentUser(u);
        api = NewAPI();
        std::filesystem::create_directories(dir.file("upFiles/avatar"));
        write("upFiles/avatar/a.png", "PNGDATA");
        write("upFiles/PHOTO.JPG", "jpg");
        write("upFiles/noext", "x");
        write("notes.txt", "outside uploads");
    }
    void TearDown() override {
        ClearCurrentUser();
        SetExeDir("");
        SetSharedDB(nullptr);
    }
    void write(const std::string& rel, const std::string& content) { std::ofstream(dir.file(rel)) << content; }
    // Sends GET for each route, fileDelete included; tests that need another verb or a route
    // outside /common call Dispatch themselves.
    Answer call(const std::string& route, const Json& body) {
        return Dispatch(*api, "GET", "/common/" + route, body.dump());
    }
    // Declared before api and so destroyed after it: the folder outlives the object that works in
    // it.
    testing::TempFolder dir;
    std::shared_ptr<API> api;
};

TEST_F(CommonRoutesTest, PathRules) {
    struct Case {
        std::string path;
        int code;
        Json data;  // or the message for refusals
    };
    // Five spellings must lead to the same a.png. In /upFiles/x/../avatar/a.png the folder x does
    // not exist, so x and .. have to cancel out in the text, not on disk. /upFiles/../../x climbs
    // one level above the application folder and is refused, and so is a..b.png, although its dots
    // climb nowhere. A missing file is no error: code 200 with false.
    const Case cases[] = {
        {"/upFiles/avatar/a.png", 200, true},
        {"upFiles/avatar/a.png", 200, true},
        {"\\upFiles\\avatar\\a.png", 200, true},
        {"/upFiles/x/../avatar/a.png", 200, true},
        {"//upFiles//avatar/./a.png", 200, true},
        {"/upFiles/avatar/none.png", 200, false},
        {"", 500, "文件路径不能为空"},
        {"../x", 500, "非法的文件路径"},
        {"/upFiles/../../x", 500, "非法的文件路径"},
        {"/upFiles/a..b.png", 500, "非法的文件路径"},
        {"C:\\Windows\\win.ini", 200, false},  // taken below the application folder
        {"/etc/passwd", 200, false},
    };
    for (const auto& c : cases) {
        Answer a = call("fileExit", {{"filename", c.path}});
        EXPECT_EQ(AnswerCode(a), c.code) << c.path;
        // data holds a boolean for code 200 and the message text otherwise, so get would throw on
        // the wrong branch. The else belongs to this if, because the gtest macro closes its own
        // inner one.
        if (c.code == 200) EXPECT_EQ(a["data"], c.data) << c.path;
        else EXPECT_EQ(AnswerMsg(a), c.data.get<std::string>()) << c.path;
    }
}

TEST_F(CommonRoutesTest, DeleteRemovesOnlyStoredUploads) {
    Answer gone = call("fileDelete", {{"filename", "/upFiles/avatar/a.png"}});
    EXPECT_EQ(AnswerCode(gone), 200);
    EXPECT_FALSE(std::filesystem::exists(dir.file("upFiles/avatar/a.png")));
    // Deleting a file that is already gone counts as success, so a repeated request does no harm.
    Answer again = call("fileDelete", {{"filename", "/upFiles/avatar/a.png"}});
    EXPECT_EQ(AnswerCode(again), 200);
    EXPECT_EQ(again["data"], true);
    // /upFilesX/y shares the first letters of the upload folder without lying in it, so a plain
    // prefix comparison would let it through. /upFiles is the folder itself, which must not be
    // deleted either.
    for (const char* outside : {"/notes.txt", "/corvexarc.db", "/upFilesX/y", "/upFiles"}) {
        Answer refused = call("fileDelete", {{"filename", outside}});
        EXPECT_EQ(AnswerMsg(refused), "非法的文件路径") << outside;
    }
    EXPECT_TRUE(std::filesystem::exists(dir.file("notes.txt")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("corvexarc.db")));
}

TEST_F(CommonRoutesTest, FileAsBase64WithItsKind) {
    Answer a = call("getFileBase64", {{"filePath", "/upFiles/avatar/a.png"}});
    EXPECT_EQ(AnswerMsg(a), "操作成功");
    // The seven bytes written in SetUp make two full groups of three and one byte over, hence
    // twelve characters ending in two padding signs.
    EXPECT_EQ(a["data"], "UE5HREFUQQ==");
    EXPECT_EQ(a["mime"], "image/png");
    // The kind follows the name's ending in any case, not the content: this file holds only the
    // text jpg, and JPG comes back as jpg without the dot.
    Answer jpg = call("getFileBase64", {{"filePath", "/upFiles/PHOTO.JPG"}});
    EXPECT_EQ(jpg["mime"], "image/jpeg");
    EXPECT_EQ(jpg["ext"], "jpg");
    Answer bare = call("getFileBase64", {{"filePath", "/upFiles/noext"}});
    EXPECT_EQ(bare["mime"], "application/octet-stream");
    EXPECT_EQ(bare["ext"], "");
    Answer missing = call("getFileBase64", {{"filePath", "/upFiles/nothing.png"}});
    EXPECT_EQ(AnswerMsg(missing), "文件不存在：" + dir.file("upFiles/nothing.png"));
    Answer open = call("openFile", {{"filePath", "/upFiles/nothing.png"}});
    EXPECT_EQ(AnswerMsg(open), "文件不存在：" + dir.file("upFiles/nothing.png"));
}

// Paths and links as a hostile user plants them: the routes that hand out,
// look up, delete, open or write a stored file never reach the database, the
// backups, or anything a link points to, and read nothing endless or huge.
TEST_F(CommonRoutesTest, PathsAndLinksThatReachOutside) {
    namespace fs = std::filesystem;
    testing::TempFolder outside;
    std::ofstream(outside.file("secret.txt")) << "secret";
    fs::create_directories(dir.file("upFiles/backup"));
    fs::create_directories(dir.file("upFiles/folder"));
    fs::create_directories(dir.file("print-templates"));
    write("upFiles/backup/corvexarc_backup.db", "backup");
    write("print-templates/baseinfo-template.json", "{}");
    write("corvexarc.db-journal", "journal");
    // From here on come entries that look like uploads but lead elsewhere. Reading zero.png
    // through its link would never reach an end.
    fs::create_directory_symlink(outside.path(), dir.file("upFiles/linked"));
    fs::create_symlink(outside.file("secret.txt"), dir.file("upFiles/avatar/secret.png"));
    fs::create_symlink("/dev/zero", dir.file("upFiles/zero.png"));
    fs::create_symlink(dir.file("corvexarc.db"), dir.file("upFiles/db.png"));
    // Opening a pipe for reading normally blocks until a writer comes, and none does here, so a
    // route that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(dir.file("upFiles/pipe.png").c_str(), 0644), 0);
    // One byte over the limit: 64 MiB is 67108864 bytes and the file gets 67108865.
    fs::resize_file(dir.file("upFiles/PHOTO.JPG"), (64u << 20) + 1);  // sparse: takes no room
    const std::string nul("corvexarc.db\0.png", 16);

    struct Case {
        const char* route;
        std::string path;
        int code;
        std::string msg;  // "" when any text of that code will do
    };
    // upFiles/../notes.txt comes down to notes.txt, a plain file in the application folder, yet it
    // is refused: getFileBase64 does not serve everything there, while print-templates is open to
    // it.
    const std::vector<Case> cases = {
        // The database, its journal and the backups are never handed out.
        {"getFileBase64", "corvexarc.db", 500, "非法的文件路径"},
        {"getFileBase64", "/corvexarc.db-journal", 500, "非法的文件路径"},
        {"getFileBase64", "upFiles/backup/corvexarc_backup.db", 500, "非法的文件路径"},
        {"getFileBase64", "upFiles/../notes.txt", 500, "非法的文件路径"},
        {"getAvatar", "corvexarc.db", 500, "非法的文件路径"},
        {"getAvatar", "/upFiles/backup/corvexarc_backup.db", 500, "非法的文件路径"},
        // A NUL or other control character never cuts a name short.
        {"getFileBase64", nul, 500, "非法的文件路径"},
        {"getAvatar", nul, 500, "非法的文件路径"},
        {"fileExit", "upFiles/a\nb.png", 500, "非法的文件路径"},
        {"fileDelete", nul, 500, "非法的文件路径"},
        // Links are never followed, to a folder or to a file.
        {"getFileBase64", "upFiles/linked/secret.txt", 500, "非法的文件路径"},
        {"getAvatar", "upFiles/linked/secret.txt", 500, "非法的文件路径"},
        {"getAvatar", "upFiles/avatar/secret.png", 500, "非法的文件路径"},
        {"getFileBase64", "upFiles/db.png", 500, "非法的文件路径"},
        {"getFileBase64", "upFiles/zero.png", 500, "非法的文件路径"},
        {"fileExit", "upFiles/linked/secret.txt", 500, "非法的文件路径"},
        {"fileExit", "upFiles/avatar/secret.png", 500, "非法的文件路径"},
        {"fileDelete", "upFiles/linked/secret.txt", 500, "非法的文件路径"},
        {"openFile", "upFiles/linked/secret.txt", 500, "非法的文件路径"},
        // Only regular files, and only up to 64 MiB.
        {"getFileBase64", "upFiles/pipe.png", 500, "读取文件失败：不是普通文件"},
        {"getAvatar", "upFiles/folder", 500, "读取图片失败: 不是普通文件"},
        {"getFileBase64", "upFiles/PHOTO.JPG", 500, "读取文件失败：文件超过 64 MiB"},
        {"getAvatar", "upFiles/PHOTO.JPG", 500, "读取图片失败: 文件超过 64 MiB"},
        // What may be served still is.
        {"getFileBase64", "print-templates/baseinfo-template.json", 200, "操作成功"},
        {"getAvatar", "/upFiles/avatar/a.png", 200, "操作成功"},
        {"getAvatar", "/upFiles/avatar/none.png", 200, "文件不存在"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.route) + " " + c.path);
        const std::string route = std::string(c.route) == "getAvatar" ? "/system/user/getAvatar" : std::string("/common/") + c.route;
        // The routes name their path differently: path for getAvatar, filename for those starting
        // with file, filePath for the rest. find is case-sensitive, so getFileBase64 and openFile
        // do not match.
        const char* key = std::string(c.route) == "getAvatar" ? "path" : std::string(c.route).find("file") == 0 ? "filename" : "filePath";
        // dump writes control characters as JSON escapes, so a NUL in the path reaches the route
        // inside valid text.
        Answer a = Dispatch(*api, "GET", route, Json{{key, c.path}}.dump());
        // Cut to 200 bytes so that a failure does not print a whole encoded file.
        EXPECT_EQ(AnswerCode(a), c.code) << EncodeAnswer(a).substr(0, 200);
        if (!c.msg.empty()) EXPECT_EQ(AnswerMsg(a), c.msg);
    }
    // Deletes and writes through a linked folder leave what is outside alone.
    Answer up = Dispatch(*api, "POST", "/system/setting/uploadBackground",
                         Json{{"fileName", "x.png"}, {"fileData", "iVBORw0KGgoAAAANSUhEUg=="}}.dump());
    EXPECT_EQ(AnswerCode(up), 200);
    fs::remove_all(dir.file("upFiles/background"));
    fs::create_directory_symlink(outside.path(), dir.file("upFiles/background"));
    // The same body succeeded just before on a real folder, so the refusal can only come from the
    // link now in its place.
    up = Dispatch(*api, "POST", "/system/setting/uploadBackground",
                  Json{{"fileName", "x.png"}, {"fileData", "iVBORw0KGgoAAAANSUhEUg=="}}.dump());
    EXPECT_EQ(AnswerMsg(up), "非法的文件路径");
    fs::remove(dir.file("upFiles/avatar/secret.png"));
    // remove_all deletes links themselves and does not follow them, so the outside folder is
    // untouched by this preparation.
    fs::remove_all(dir.file("upFiles/avatar"));
    fs::create_directory_symlink(outside.path(), dir.file("upFiles/avatar"));
    // The upload bears the name of the outside file, so a write that followed the link and kept
    // the name would overwrite it.
    Answer avatar = Dispatch(*api, "POST", "/system/user/uploadAvatar",
                             Json{{"fileName", "secret.txt"}, {"fileData", "eA=="}}.dump());
    EXPECT_EQ(AnswerMsg(avatar), "非法的文件路径");
    // Exactly one entry may be left, which also catches a stray file written under a new name; the
    // content is compared afterwards.
    EXPECT_EQ(std::vector<std::string>{"secret.txt"},
              [&] {
                  std::vector<std::string> names;
                  for (const auto& e : fs::directory_iterator(outside.path())) names.push_back(e.path().filename());
                  return names;
              }());
    std::ifstream kept(outside.file("secret.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "secret");
    EXPECT_TRUE(fs::exists(dir.file("corvexarc.db")));
}

// The opener starts no launcher, script or program, whatever its name says.
TEST_F(CommonRoutesTest, OpenerRefusesWhatWouldRun) {
    namespace fs = std::filesystem;
    // The literal is split because a hex escape takes in all hex digits that follow, and the E of
    // ELF is one. It contains NUL bytes, so it is written by size, less the closing NUL.
    const char elf[] = "\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0\x3e\0";
    write("upFiles/run.desktop", "[Desktop Entry]\nType=Application\nExec=sh -c id\n");
    // The same launcher text as above under a harmless name, to show that content counts. a.sh and
    // a.py have no #! line, so there the name must be enough.
    write("upFiles/notes.txt", "[Desktop Entry]\nType=Application\nExec=sh -c id\n");
    write("upFiles/script", "#!/bin/sh\nid\n");
    write("upFiles/a.sh", "id\n");
    write("upFiles/a.py", "import os\n");
    std::ofstream(dir.file("upFiles/photo.png"), std::ios::binary).write(elf, sizeof elf - 1);
    for (const char* name : {"run.desktop", "notes.txt", "script", "a.sh", "a.py", "photo.png"}) {
        Answer a = call("openFile", {{"filePath", std::string("upFiles/") + name}});
        EXPECT_EQ(AnswerMsg(a), std::string("不能打开可执行程序、脚本或启动器：") + name);
    }

    // A document goes to the desktop's opener, here a stand-in that notes what it got.
    testing::TempFolder bin;
    std::ofstream(bin.file("xdg-open")) << "#!/bin/sh\necho \"$1\" > " << bin.file("opened") << "\n";
    // Without the execute right the search through PATH would pass over this script and might
    // start the system's own opener.
    fs::permissions(bin.file("xdg-open"), fs::perms::owner_all);
    // Copied into a string because setenv may invalidate the pointer getenv returned. The
    // temporary folder goes first in PATH so that its xdg-open is found, and the old value returns
    // right after the call.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    ::setenv("PATH", (bin.path() + ":" + path).c_str(), 1);
    write("upFiles/report.pdf", "%PDF-1.4\n");
    Answer opened = call("openFile", {{"filePath", "/upFiles/report.pdf"}});
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(AnswerMsg(opened), "成功");
    // The answer may arrive before the script has run, so this waits up to 100 times 20 ms, two
    // seconds in all, and stops once the file appears.
    for (int i = 0; i < 100 && !fs::exists(bin.file("opened")); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream got(bin.file("opened"));
    std::string arg;
    std::getline(got, arg);
    // The opener receives the full path on disk, not the reference that was sent.
    EXPECT_EQ(arg, dir.file("upFiles/report.pdf"));
}

// An unknown action is answered with its name after a colon, and a bare /common with an empty
// message. A body that is not JSON gets the same answer as an empty path, not a parse error.
TEST_F(CommonRoutesTest, SwitchFallbacksAndUnreadableBodies) {
    EXPECT_EQ(AnswerMsg(Dispatch(*api, "GET", "/common", "")), "");
    EXPECT_EQ(AnswerMsg(Dispatch(*api, "GET", "/common/x", "")), ": x");
    Answer a = Dispatch(*api, "POST", "/common/fileExit", "{not json");
    EXPECT_EQ(AnswerMsg(a), "文件路径不能为空");
}

}  // namespace
}  // namespace corvex
