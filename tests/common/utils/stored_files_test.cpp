/*
 * Checks the functions that read, write, rename, remove and upload files below a base folder, with
 * references that come from outside. A reference is cleaned to a relative path first, and the
 * operation must then stay inside the named folder and must not pass through a symbolic link. Each
 * test works in a temporary folder and looks at the disk afterwards as well as at the returned
 * status. The upload tests fix the clock, because stored names contain the time.
 */
#include "common/utils/stored_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "common/utils/base64.h"
#include "framework/datetime/clock.h"
#include "framework/datetime/datetime.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

namespace fs = std::filesystem;

// The path is resolved before it is compared, and compared by whole elements. "upFiles/laborX"
// shares the letters of "upFiles/labor" but is another folder, "upFiles/labor/../../f.db" resolves
// to "f.db" outside it, and the folder itself is not a file inside it.
TEST(StoredFiles, RemovesOnlyInsideItsOwnFolderByWholeElements) {
    struct Case {
        const char* ref;
        const char* file;  // the file planted for the reference
        bool removed;
    };
    const Case cases[] = {
        {"/upFiles/labor/a.pdf", "upFiles/labor/a.pdf", true},
        {"upFiles\\labor\\b.pdf", "upFiles/labor/b.pdf", true},
        {"upFiles/labor/../labor/c.pdf", "upFiles/labor/c.pdf", true},
        {"upFiles/laborX/d.pdf", "upFiles/laborX/d.pdf", false},
        {"upFiles/person/e.jpg", "upFiles/person/e.jpg", false},
        {"upFiles/labor/../../f.db", "f.db", false},
        {"../upFiles/labor/g.pdf", "upFiles/labor/g.pdf", false},
        {"upFiles/labor", "upFiles/labor/h.pdf", false},
    };
    for (const auto& c : cases) {
        testing::TempFolder dir;
        fs::create_directories(fs::path(dir.file(c.file)).parent_path());
        std::ofstream(dir.file(c.file)) << "x";
        // The call reports success for a reference it declines as well, so the disk alone shows
        // whether the file was removed.
        EXPECT_TRUE(RemoveStoredFile(dir.path(), "upFiles/labor", c.ref).ok()) << c.ref;
        EXPECT_EQ(!fs::exists(dir.file(c.file)), c.removed) << c.ref;
    }
}

// Removal can be repeated, or called for a record without a file, without the caller having to
// check first.
TEST(StoredFiles, AMissingFileOrAnEmptyReferenceIsNoFailure) {
    testing::TempFolder dir;
    EXPECT_TRUE(RemoveStoredFile(dir.path(), "upFiles/labor", "upFiles/labor/none.pdf").ok());
    EXPECT_TRUE(RemoveStoredFile(dir.path(), "upFiles/labor", "").ok());
}

// Backslashes become slashes, slashes at either end go, "." is dropped and ".." takes away the
// element before it. A path that climbs above the start is refused. "/" cleans to an empty path,
// whereas an empty reference is an error.
TEST(StoredFiles, CleansReferences) {
    struct Case {
        const char* ref;
        const char* want;  // nullptr: refused
    };
    const Case cases[] = {
        {"\\upFiles\\a.png", "upFiles/a.png"}, {"//upFiles/./b/", "upFiles/b"}, {"a/../b", "b"},
        {"/", ""},                               {"../x", nullptr},              {"", nullptr},
    };
    for (const auto& c : cases) {
        auto r = cleanRelativePath(c.ref);
        if (!c.want) {
            EXPECT_FALSE(r.ok()) << c.ref;
            continue;
        }
        ASSERT_TRUE(r.ok()) << c.ref;
        EXPECT_EQ(*r, c.want);
    }
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every operation of the module, with a link planted on its way: nothing
// outside the base folder is read, written, renamed or removed.
TEST(StoredFiles, LinksOnTheWayAreNeverFollowed) {
    testing::TempFolder dir, outside;
    std::ofstream(outside.file("keep.pdf")) << "keep";
    fs::create_directories(dir.file("upFiles"));
    // Here a folder on the path is the link; two lines below it is the last element. The cases
    // need both kinds.
    fs::create_directory_symlink(outside.path(), dir.file("upFiles/labor"));
    fs::create_directories(dir.file("upFiles/person"));
    fs::create_symlink(outside.file("keep.pdf"), dir.file("upFiles/person/p.jpg"));

    struct Case {
        const char* what;
        std::function<Status()> run;
    };
    // Calls that return a value are reduced to their status, so one table can hold the whole set
    // of operations.
    const Case cases[] = {
        {"read", [&] { return ReadStoredFile(dir.path(), "upFiles/labor/keep.pdf").status(); }},
        {"read the link itself", [&] { return ReadStoredFile(dir.path(), "upFiles/person/p.jpg").status(); }},
        {"first bytes", [&] { return ReadStoredFileStart(dir.path(), "upFiles/labor/keep.pdf", 4).status(); }},
        {"exists", [&] { return StoredFileExists(dir.path(), "upFiles/labor/keep.pdf").status(); }},
        {"write", [&] { return WriteStoredFile(dir.path(), "upFiles/labor", "new.pdf", "x"); }},
        {"rename", [&] { return RenameStoredFile(dir.path(), "upFiles/labor", "keep.pdf", "moved.pdf"); }},
        {"folder", [&] { return EnsureStoredFolder(dir.path(), "upFiles/labor/sub"); }},
        {"remove", [&] { return RemoveStoredFile(dir.path(), "upFiles/labor", "upFiles/labor/keep.pdf"); }},
        {"upload", [&] { return StoreUpload(dir.path(), {"upFiles/labor", "", "保存附件失败: "}, "a.pdf", "eA==").status(); }},
    };
    for (const auto& c : cases) {
        Status st = c.run();
        EXPECT_FALSE(st.ok()) << c.what;
        // The upload gives this bare message too, without the prefix of its target, so a refused
        // path can be told from a failed write.
        if (!st.ok()) EXPECT_EQ(st.message(), "非法的文件路径") << c.what;
    }
    // The listing shows that no "new.pdf", "moved.pdf" or "sub" was created behind the link.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(outside.path())) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"keep.pdf"});
    EXPECT_EQ(readAll(outside.file("keep.pdf")), "keep");
    // A link at the end of a removal goes itself; what it points to stays.
    EXPECT_TRUE(RemoveStoredFile(dir.path(), "upFiles/person", "upFiles/person/p.jpg").ok());
    // symlink_status looks at the link itself and does not follow it to keep.pdf.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file("upFiles/person/p.jpg"))));
    EXPECT_EQ(readAll(outside.file("keep.pdf")), "keep");
}

TEST(StoredFiles, NamesWithControlCharactersAreRefused) {
    testing::TempFolder dir;
    // The length is passed because a C string would end at the zero byte and leave just "a".
    EXPECT_EQ(cleanRelativePath(std::string("a\0b.png", 7)).message(), "非法的文件路径");
    EXPECT_EQ(cleanRelativePath("a\x1b.png").message(), "非法的文件路径");
    EXPECT_EQ(StoreUpload(dir.path(), {"upFiles/labor", "", "保存附件失败: "}, std::string("a\0.exe.pdf", 10), "eA==")
                  .message(),
              "非法的文件名");
    EXPECT_EQ(WriteStoredFile(dir.path(), "upFiles/labor", "a\nb.pdf", "x").message(), "非法的文件路径");
    EXPECT_TRUE(HasControlCharacter("a\x7f"));
    // Bytes of UTF-8 text lie above 0x7f and do not count as control characters.
    EXPECT_FALSE(HasControlCharacter("档案 a.pdf"));
}

// ---- uploads ---------------------------------------------------------------------

const UploadTarget kLabor{"upFiles/labor", "", "保存附件失败: "};

class StoreUploadTest : public ::testing::Test {
protected:
    // A fixed clock makes the time in stored names predictable: 2026-03-05 14:07:09 becomes
    // 20260305140709. The clock is shared, so TearDown has to reset it.
    void SetUp() override { SetClock(TimeValue::FromLocal(2026, 3, 5, 14, 7, 9)); }
    void TearDown() override { ResetClock(); }
    // StoreUpload expects base64, so the plain bytes are encoded here.
    Result<std::string> store(const std::string& name, const std::string& bytes = "pdf",
                              const UploadTarget& target = kLabor) {
        return StoreUpload(dir.path(), target, name, EncodeBase64(bytes));
    }
    testing::TempFolder dir;
};

TEST_F(StoreUploadTest, NamesTheFileByItsStemTheTimeAndItsExtension) {
    // With the clock fixed, this equals the number used when the sent name gives no stem.
    const std::string millis = std::to_string(ClockNowMillis());
    struct Case {
        const char* sent;
        UploadTarget target;
        std::string want;
    };
    // The second member is the extension used when an upload comes without a name; a sent ".jpg"
    // is kept. The third begins the message of a failed write.
    const UploadTarget pictures{"upFiles/injury", ".png", "保存图片失败: "};
    // Just the last path element counts, with either kind of slash. It is split at its last dot,
    // so "a.b.tar" gives the stem "a.b" and the extension ".tar".
    const Case cases[] = {
        {"劳动合同.pdf", kLabor, "/upFiles/labor/劳动合同_20260305140709.pdf"},
        {"../../x.txt", kLabor, "/upFiles/labor/x_20260305140709.txt"},
        {"C:\\photos\\scan.jpg", pictures, "/upFiles/injury/scan_20260305140709.jpg"},
        {"scan", kLabor, "/upFiles/labor/scan_20260305140709"},
        {"a.b.tar", kLabor, "/upFiles/labor/a.b_20260305140709.tar"},
        {"", kLabor, "/upFiles/labor/" + millis + "_20260305140709"},
        {"dir/..", kLabor, "/upFiles/labor/" + millis + "_20260305140709"},
        {"", pictures, "/upFiles/injury/" + millis + "_20260305140709.png"},
    };
    for (const auto& c : cases) {
        auto url = store(c.sent, std::string("content of ") + c.sent, c.target);
        ASSERT_TRUE(url.ok()) << c.sent << ": " << url.message();
        EXPECT_EQ(*url, c.want) << c.sent;
        EXPECT_EQ(readAll(dir.path() + *url), std::string("content of ") + c.sent);
        // The cases "" and "dir/.." lead to the same name, and without this removal the second
        // would get a "_1" suffix.
        fs::remove(dir.path() + *url);
    }
    EXPECT_FALSE(fs::exists(dir.file("x.txt")));
}

// A taken name gets a counter: the second upload is stored with "_1", the link occupies "_2", and
// the third upload moves on to "_3".
TEST_F(StoreUploadTest, NeverReplacesAStoredFileNorFollowsALink) {
    auto first = store("scan.pdf", "first");
    auto second = store("scan.pdf", "second");
    // A link planted under the next free name is passed over, its target untouched.
    std::ofstream(dir.file("outside.txt")) << "keep";
    // Placed after the first upload, which creates the folder the link goes into.
    fs::create_symlink(dir.file("outside.txt"), dir.file("upFiles/labor/scan_20260305140709_2.pdf"));
    auto third = store("scan.pdf", "third");
    ASSERT_TRUE(first.ok() && second.ok() && third.ok());
    EXPECT_EQ(*first, "/upFiles/labor/scan_20260305140709.pdf");
    EXPECT_EQ(*second, "/upFiles/labor/scan_20260305140709_1.pdf");
    EXPECT_EQ(*third, "/upFiles/labor/scan_20260305140709_3.pdf");
    EXPECT_EQ(readAll(dir.path() + *first), "first");
    EXPECT_EQ(readAll(dir.path() + *second), "second");
    EXPECT_EQ(readAll(dir.path() + *third), "third");
    EXPECT_EQ(readAll(dir.file("outside.txt")), "keep");
}

TEST_F(StoreUploadTest, FilesAndFoldersTakeTheUsualModesUnderTheUmask) {
    // The umask belongs to the process, so it is put back before an assertion can end the test.
    // With 022 the group and others lose write access, which turns 0666 into 0644 and 0777 into
    // 0755.
    mode_t old = ::umask(022);
    auto url = store("a.pdf");
    ::umask(old);
    ASSERT_TRUE(url.ok());
    struct stat file {}, folder {};
    ASSERT_EQ(::stat((dir.path() + *url).c_str(), &file), 0);
    ASSERT_EQ(::stat(dir.file("upFiles/labor").c_str(), &folder), 0);
    EXPECT_EQ(file.st_mode & 07777, 0644u);
    EXPECT_EQ(folder.st_mode & 07777, 0755u);
}

TEST_F(StoreUploadTest, Refusals) {
    EXPECT_EQ(StoreUpload(dir.path(), kLabor, "a.pdf", "").message(), "上传文件不能为空");
    // rfind with position 0 tests whether the message starts with this text.
    EXPECT_EQ(StoreUpload(dir.path(), kLabor, "a.pdf", "@@@@").message().rfind("文件解码失败: ", 0), 0u);
    // The folder's place is taken by a file: nothing can be written below it.
    fs::create_directories(dir.file("upFiles"));
    std::ofstream(dir.file("upFiles/labor")) << "not a folder";
    auto failed = store("a.pdf");
    ASSERT_FALSE(failed.ok());
    // Other than a refused path, a system failure carries the target's prefix followed by the
    // system's reason.
    EXPECT_EQ(failed.message(), std::string("保存附件失败: ") + std::strerror(ENOTDIR));
}

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(StoredFiles, WritesAndRenamesOnlyInsideTheFolder) {
    testing::TempFolder dir;
    // The folder has to be made first, since a write does not create it.
    ASSERT_TRUE(EnsureStoredFolder(dir.path(), "upFiles/person").ok());
    ASSERT_TRUE(WriteStoredFile(dir.path(), "upFiles/person", "a.png", "one").ok());
    ASSERT_TRUE(WriteStoredFile(dir.path(), "upFiles/person", "a.png", "two").ok());  // replaced whole
    EXPECT_EQ(contentOf(dir.file("upFiles/person/a.png")), "two");
    ASSERT_TRUE(RenameStoredFile(dir.path(), "upFiles/person", "a.png", "E1_a.png").ok());
    EXPECT_FALSE(fs::exists(dir.file("upFiles/person/a.png")));
    EXPECT_EQ(contentOf(dir.file("upFiles/person/E1_a.png")), "two");

    auto missing = RenameStoredFile(dir.path(), "upFiles/person", "none.png", "x.png");
    EXPECT_TRUE(missing.IsNotFound());
    // These names climb out of the folder or, when empty, name no file in it: "sub/../../x.png"
    // resolves to upFiles/x.png.
    for (const char* name : {"../a.png", "../../a.png", "", "sub/../../x.png"}) {
        EXPECT_EQ(WriteStoredFile(dir.path(), "upFiles/person", name, "x").message(), "非法的文件路径") << name;
        // The source exists, so the refusal is due to the new name alone.
        EXPECT_EQ(RenameStoredFile(dir.path(), "upFiles/person", "E1_a.png", name).message(), "非法的文件路径") << name;
    }
    EXPECT_TRUE(fs::exists(dir.file("upFiles/person/E1_a.png")));
    // A sub-folder is never made on the way.
    EXPECT_FALSE(WriteStoredFile(dir.path(), "upFiles/person", "sub/b.png", "x").ok());
    EXPECT_FALSE(fs::exists(dir.file("upFiles/person/sub")));
    // Counts whatever else lies in the folder, such as a temporary file left by a replaced or
    // refused write.
    size_t leftovers = 0;
    for (const auto& e : fs::directory_iterator(dir.file("upFiles/person"))) leftovers += e.path().filename() != "E1_a.png";
    EXPECT_EQ(leftovers, 0u);
}

}  // namespace
}  // namespace corvex
