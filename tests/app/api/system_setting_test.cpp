// The /system/setting routes: the settings row with and without a stored row, the background picture.
#include <sys/stat.h>

#include <filesystem>

#include "app/model/system/baseset.h"
#include "tests/app/api/access_fixture.h"

namespace corvex {
namespace {

using testing::OperRow;
namespace fs = std::filesystem;

// Turns raw file bytes into the text that the fileData field carries. The length sodium reports
// includes the closing NUL, so the buffer is one character longer than the text: 16 bytes give 24
// characters in a buffer of 25.
std::string b64(const std::string& bytes) {
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    // Drops the closing NUL, which would otherwise travel inside the JSON string and spoil the
    // decoding.
    out.resize(std::strlen(out.c_str()));
    return out;
}

class SettingRoutesTest : public testing::AccessFixture {
protected:
    void SetUp() override {
        AccessFixture::SetUp();
        actAs(kClerk);  // the settings routes ask for no permission
    }
    // A failed count turns into -1, so it cannot be mistaken for the 0 or 1 rows the tests expect.
    int64_t settingRows() { return db->Count<BaseSet>().value_or(-1); }
    // The parent folders come first because an ofstream does not create them and would fail
    // without a sign.
    void touch(const std::string& rel) {
        fs::create_directories(fs::path(dir.file(rel)).parent_path());
        std::ofstream(dir.file(rel)) << "img";
    }
    // A full set of the fourteen columns a save writes. It is const, so a test that needs other
    // values changes a copy. The odd numbers, -5 and 0, are there to be stored without a range
    // check.
    const Json saveBody = {{"isadd", true},
                           {"idLength", 4},
                           {"leftWidth", 20},
                           {"birthdayReminderDays", 3},
                           {"laborReminderDays", 30},
                           {"reviewReminderDays", 15},
                           {"leaveReminderDays", 2},
                           {"isNickName", true},
                           {"isPic", true},
                           {"backgroundPicurl", "/upFiles/background/a.png"},
                           {"isReminderLoginfo", false},
                           {"loginfoNumber", -5},
                           {"isReminderOperinfo", true},
                           {"operNumber", 0}};
};

// Two login records against one operation record keep the two counts apart: swapping them in the
// answer would fail the comparison.
TEST_F(SettingRoutesTest, InfoWithoutAStoredRowAnswersTheDefaults) {
    SysLogininfor l;
    ASSERT_TRUE(db->Insert(l).ok());
    SysLogininfor l2;
    ASSERT_TRUE(db->Insert(l2).ok());
    SysOperLog o;
    ASSERT_TRUE(db->Insert(o).ok());
    Answer a = call("GET", "/system/setting/info");
    EXPECT_ANSWER(a, 200, "操作成功");
    // The whole object is compared, so an additional or a lost key fails as well as a wrong value.
    // The id is answered as 1 although no row exists.
    const Json want = {{"id", 1},
                       {"isadd", false},
                       {"idLength", 1},
                       {"leftWidth", 16},
                       {"lastBackDate", nullptr},
                       {"isAutoBackEveryDay", false},
                       {"isAutoBackEveryWeek", false},
                       {"timeOfEveryDayBackup", ""},
                       {"timeOfEveryWeekBackup", ""},
                       {"weekOfEveryWeekBackup", ""},
                       {"birthdayReminderDays", 7},
                       {"laborReminderDays", 10},
                       {"reviewReminderDays", 10},
                       {"leaveReminderDays", 10},
                       {"isPic", false},
                       {"backgroundPicurl", ""},
                       {"isNickName", false},
                       {"isReminderLoginfo", true},
                       {"loginfoNumber", 50},
                       {"isReminderOperinfo", true},
                       {"operNumber", 50},
                       {"logininforCount", 2},
                       {"operlogCount", 1}};
    EXPECT_EQ(a["data"], want);
    // Reading must not create the row as a side effect; the first save has to find the table
    // empty.
    EXPECT_EQ(settingRows(), 0);
    EXPECT_ANSWER(call("POST", "/system/setting/info/more"), 200, "操作成功");
}

// Walks one row through an insert, a partial change and an all-zero save. The backup columns lie
// outside the fourteen, so they show whether a save overwrites more than it should.
TEST_F(SettingRoutesTest, SaveInsertsThenUpdatesOnlyItsFourteenColumns) {
    EXPECT_ANSWER(call("POST", "/system/setting/save", saveBody), 200, "成功");
    ASSERT_EQ(settingRows(), 1);
    BaseSet s = *db->First<BaseSet>();
    EXPECT_TRUE(s.Isadd);
    EXPECT_EQ(s.IdLength, 4);
    EXPECT_EQ(s.LoginfoNumber, -5);  // stored as sent
    EXPECT_EQ(s.BackgroundPicurl, "/upFiles/background/a.png");
    EXPECT_TRUE(s.LastBackDate.IsZero());
    EXPECT_FALSE(s.IsAutoBackEveryDay);

    // No field of the save body reaches these three columns, so they are set by SQL. A save that
    // rewrote the whole row would reset them.
    ASSERT_TRUE(db->Exec("UPDATE baseset SET last_back_date = '2024-06-01 02:00:00', is_auto_back_every_day = 1, "
                         "time_of_every_day_backup = '02:00'")
                    .ok());
    Json second = saveBody;
    second["idLength"] = 6;
    second["isPic"] = false;
    EXPECT_ANSWER(call("POST", "/system/setting/save", second), 200, "成功");
    // Still one row: the second save has to find and update the first instead of inserting beside
    // it.
    ASSERT_EQ(settingRows(), 1);
    s = *db->First<BaseSet>();
    EXPECT_EQ(s.IdLength, 6);
    EXPECT_FALSE(s.IsPic);
    EXPECT_EQ(s.LastBackDate.Text(), "2024-06-01 02:00:00");
    EXPECT_TRUE(s.IsAutoBackEveryDay);
    EXPECT_EQ(s.TimeOfEveryDayBackup, "02:00");

    Answer info = call("GET", "/system/setting/info");
    EXPECT_EQ(info["data"]["idLength"], 6);
    EXPECT_EQ(info["data"]["lastBackDate"], "2024-06-01 02:00:00");
    // Fourteen saved columns, the id, six backup columns and two log counts make 23 keys.
    EXPECT_EQ(info["data"].size(), 23u);

    // An empty body stores false, 0 and "" in all fourteen.
    EXPECT_ANSWER(call("POST", "/system/setting/save"), 200, "成功");
    // Read again because s is a copy of the row as it was before this save.
    s = *db->First<BaseSet>();
    EXPECT_FALSE(s.Isadd);
    EXPECT_EQ(s.IdLength, 0);
    EXPECT_EQ(s.BackgroundPicurl, "");
    EXPECT_FALSE(s.IsReminderOperinfo);
    EXPECT_TRUE(s.IsAutoBackEveryDay);
    // One equal journal row for each of the three saves, the empty one included; the read of the
    // information in between adds none.
    EXPECT_EQ(operRows(), std::vector<OperRow>(3, OperRow{"修改保存其它参数设置", 2, "0", "clerk"}));
}

// Renaming the table makes the database itself refuse the save, while the journal table stays
// usable and can record the failure with status "1".
TEST_F(SettingRoutesTest, SaveFailureIsAnsweredAndLogged) {
    ASSERT_TRUE(db->Exec("ALTER TABLE baseset RENAME TO baseset_gone").ok());
    Answer a = call("POST", "/system/setting/save", saveBody);
    EXPECT_EQ(AnswerCode(a), 500);
    EXPECT_NE(AnswerMsg(a).find("baseset"), std::string::npos) << AnswerMsg(a);
    EXPECT_EQ(operRows(), (std::vector<OperRow>{{"修改保存其它参数设置", 2, "1", "clerk"}}));
    // The information never fails: zero values.
    Answer info = call("GET", "/system/setting/info");
    EXPECT_ANSWER(info, 200, "操作成功");
    // A failed read answers 0 here, whereas a table without a row answers the default 16.
    EXPECT_EQ(info["data"]["leftWidth"], 0);
    // The one operation record counted is that of the failed save above.
    EXPECT_EQ(info["data"]["operlogCount"], 1);
}

// The eight bytes every PNG starts with, and its first chunk's header.
const std::string kPngStart("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

TEST_F(SettingRoutesTest, UploadBackground) {
    struct Case {
        std::string fileName;
        std::string stored;  // "" = a millisecond name
    };
    // The part after the last slash or backslash is kept, so "C:\pics\d.png" is stored as d.png.
    // Where that part is missing or is a dot name, the server makes up a name of digits ending in
    // .jpg, even for PNG content.
    const Case cases[] = {{"a/b/c.png", "c.png"}, {"C:\\pics\\d.png", "d.png"}, {"", ""}, {"x/..", ""}, {"x/.", ""}};
    for (const auto& c : cases) {
        Answer a = call("POST", "/system/setting/uploadBackground", {{"fileName", c.fileName}, {"fileData", b64(kPngStart)}});
        EXPECT_ANSWER(a, 200, "操作成功");
        std::string url = a["data"]["imgUrl"].get<std::string>();
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test.
        ASSERT_EQ(url.rfind("/upFiles/background/", 0), 0u) << url;
        std::string name = url.substr(std::strlen("/upFiles/background/"));
        // For a made-up name the first character that is no digit must be the dot of ".jpg", and
        // the length above 4 demands at least one digit before it.
        if (!c.stored.empty()) EXPECT_EQ(name, c.stored);
        else EXPECT_TRUE(name.size() > 4 && name.substr(name.size() - 4) == ".jpg" &&
                         name.find_first_not_of("0123456789") == name.size() - 4)
                 << name;
        std::ifstream in(dir.file("upFiles/background/" + name));
        // Built from iterators because the content holds NUL bytes, at which a C string would end.
        std::string content((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(content, kPngStart);
    }
    EXPECT_EQ(settingRows(), 0);  // the page stores the path with the next save
    EXPECT_ANSWER(call("POST", "/system/setting/uploadBackground", {{"fileName", "a.png"}}), 500, "上传文件不能为空");
    // The characters lie outside the base64 alphabet. The reason after the prefix is left open.
    Answer bad = call("POST", "/system/setting/uploadBackground", {{"fileName", "a.png"}, {"fileData", "@@@"}});
    EXPECT_EQ(AnswerCode(bad), 500);
    EXPECT_EQ(AnswerMsg(bad).rfind("文件解码失败: ", 0), 0u) << AnswerMsg(bad);
}

// Only pictures, by extension and content, and nothing that could run.
TEST_F(SettingRoutesTest, BackgroundUploadTakesOnlyPictures) {
    const std::string refused = "背景图片只能是 png、jpg、jpeg、gif、bmp 或 webp 格式的图片";
    struct Case {
        std::string fileName, bytes, msg;
    };
    // Name and content are each wrong in turn: a script called a.png fails by content, a picture
    // called a.sh by extension. The last two hold a NUL and a line break and get another message.
    // The NUL name needs its length of 7, or the string would end after "a".
    const std::vector<Case> cases = {
        {"run.desktop", "[Desktop Entry]\nType=Application\nExec=sh -c id\n", refused},
        {"a.png", "#!/bin/sh\nid\n", refused},
        {"a.sh", kPngStart, refused},
        {"a.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>", refused},
        {"a.jpg", "just text", refused},
        {std::string("a\0b.png", 7), kPngStart, "非法的文件名"},
        {"a\nb.png", kPngStart, "非法的文件名"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        EXPECT_ANSWER(call("POST", "/system/setting/uploadBackground", {{"fileName", c.fileName}, {"fileData", b64(c.bytes)}}),
                      500, c.msg);
    }
    // The folder may be missing or empty after the refusals; what fails is a folder that holds a
    // file.
    EXPECT_FALSE(std::filesystem::exists(dir.file("upFiles/background")) &&
                 !std::filesystem::is_empty(dir.file("upFiles/background")));

    // Whatever the umask lets through, a stored upload has no execute bit.
    mode_t old = ::umask(0);
    EXPECT_ANSWER(call("POST", "/system/setting/uploadBackground", {{"fileName", "b.png"}, {"fileData", b64(kPngStart)}}),
                  200, "操作成功");
    ::umask(old);
    struct stat st {};
    // Asserted because st would otherwise keep its zeros and the mode check below would report the
    // wrong cause.
    ASSERT_EQ(::stat(dir.file("upFiles/background/b.png").c_str(), &st), 0);
    // The mask removes the file type bits, leaving read and write for the owner and read for the
    // others.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(SettingRoutesTest, ClearBackgroundRemovesOnlyFilesInsideTheFolder) {
    // One file inside the background folder and two outside it, so a removal that reaches too far
    // is noticed.
    touch("upFiles/background/x.jpg");
    touch("upFiles/person/p.jpg");
    touch("x.jpg");
    EXPECT_ANSWER(call("POST", "/system/setting/clearBackground"), 200, "成功");  // no row: nothing to do
    // The UPDATE in the loop changes an existing row and inserts none, so a row has to be saved
    // first.
    ASSERT_TRUE(call("POST", "/system/setting/save", saveBody).at("code") == 200);
    struct Case {
        std::string stored;
        std::string file;
        bool removed;
    };
    // The refused paths leave the folder by dots, name a sibling folder, or share just the leading
    // text, as backgroundx.jpg does without the separator. The removable file comes last; each
    // case replaces the stored path first.
    const Case cases[] = {
        {"/upFiles/person/p.jpg", "upFiles/person/p.jpg", false},
        {"/../x.jpg", "x.jpg", false},
        {"/upFiles/background/../../x.jpg", "x.jpg", false},
        {"/upFiles/backgroundx.jpg", "x.jpg", false},
        {"/upFiles/background/missing.jpg", "", false},
        {"/upFiles/background/x.jpg", "upFiles/background/x.jpg", true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(db->Exec("UPDATE baseset SET background_picurl = ?", {c.stored}).ok());
        EXPECT_ANSWER(call("POST", "/system/setting/clearBackground"), 200, "成功");
        // The reference is cleared in every case, also when the file is kept or was missing.
        EXPECT_EQ(db->First<BaseSet>()->BackgroundPicurl, "") << c.stored;
        if (!c.file.empty()) EXPECT_EQ(fs::exists(dir.file(c.file)), !c.removed) << c.stored;
    }
    EXPECT_TRUE(fs::exists(dir.file("upFiles/person/p.jpg")));
}

// Segments are matched by exact case, so "Info" is as unknown as "other".
TEST_F(SettingRoutesTest, UnknownOrMissingSegment) {
    for (const char* path : {"/system/setting", "/system/setting/other", "/system/setting/Info"})
        EXPECT_ANSWER(call("GET", path), 500, "");
}

}  // namespace
}  // namespace corvex
