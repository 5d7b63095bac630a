#include "app/api/common.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/api/current_user.h"
#include "app/api/dispatcher.h"
#include "framework/dal/migrate.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

class CommonRoutesTest : public ::testing::Test {
protected:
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
    Answer call(const std::string& route, const Json& body) {
        return Dispatch(*api, "GET", "/common/" + route, body.dump());
    }
    testing::TempFolder dir;
    std::shared_ptr<API> api;
};

TEST_F(CommonRoutesTest, PathRules) {
    struct Case {
        std::string path;
        int code;
        Json data;  // or the message for refusals
    };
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
        if (c.code == 200) EXPECT_EQ(a["data"], c.data) << c.path;
        else EXPECT_EQ(AnswerMsg(a), c.data.get<std::string>()) << c.path;
    }
}

TEST_F(CommonRoutesTest, DeleteRemovesOnlyStoredUploads) {
    Answer gone = call("fileDelete", {{"filename", "/upFiles/avatar/a.png"}});
    EXPECT_EQ(AnswerCode(gone), 200);
    EXPECT_FALSE(std::filesystem::exists(dir.file("upFiles/avatar/a.png")));
    Answer again = call("fileDelete", {{"filename", "/upFiles/avatar/a.png"}});
    EXPECT_EQ(AnswerCode(again), 200);
    EXPECT_EQ(again["data"], true);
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
    EXPECT_EQ(a["data"], "UE5HREFUQQ==");
    EXPECT_EQ(a["mime"], "image/png");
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

TEST_F(CommonRoutesTest, SwitchFallbacksAndUnreadableBodies) {
    EXPECT_EQ(AnswerMsg(Dispatch(*api, "GET", "/common", "")), "");
    EXPECT_EQ(AnswerMsg(Dispatch(*api, "GET", "/common/x", "")), ": x");
    Answer a = Dispatch(*api, "POST", "/common/fileExit", "{not json");
    EXPECT_EQ(AnswerMsg(a), "文件路径不能为空");
}

}  // namespace
}  // namespace corvex
