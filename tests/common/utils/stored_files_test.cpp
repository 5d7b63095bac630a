#include "common/utils/stored_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

namespace fs = std::filesystem;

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
        EXPECT_TRUE(RemoveStoredFile(dir.path(), "upFiles/labor", c.ref).ok()) << c.ref;
        EXPECT_EQ(!fs::exists(dir.file(c.file)), c.removed) << c.ref;
    }
}

TEST(StoredFiles, AMissingFileOrAnEmptyReferenceIsNoFailure) {
    testing::TempFolder dir;
    EXPECT_TRUE(RemoveStoredFile(dir.path(), "upFiles/labor", "upFiles/labor/none.pdf").ok());
    EXPECT_TRUE(RemoveStoredFile(dir.path(), "upFiles/labor", "").ok());
}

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

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(StoredFiles, WritesAndRenamesOnlyInsideTheFolder) {
    testing::TempFolder dir;
    ASSERT_TRUE(EnsureStoredFolder(dir.path(), "upFiles/person").ok());
    ASSERT_TRUE(WriteStoredFile(dir.path(), "upFiles/person", "a.png", "one").ok());
    ASSERT_TRUE(WriteStoredFile(dir.path(), "upFiles/person", "a.png", "two").ok());  // replaced whole
    EXPECT_EQ(contentOf(dir.file("upFiles/person/a.png")), "two");
    ASSERT_TRUE(RenameStoredFile(dir.path(), "upFiles/person", "a.png", "E1_a.png").ok());
    EXPECT_FALSE(fs::exists(dir.file("upFiles/person/a.png")));
    EXPECT_EQ(contentOf(dir.file("upFiles/person/E1_a.png")), "two");

    auto missing = RenameStoredFile(dir.path(), "upFiles/person", "none.png", "x.png");
    EXPECT_TRUE(missing.IsNotFound());
    for (const char* name : {"../a.png", "../../a.png", "", "sub/../../x.png"}) {
        EXPECT_EQ(WriteStoredFile(dir.path(), "upFiles/person", name, "x").message(), "非法的文件路径") << name;
        EXPECT_EQ(RenameStoredFile(dir.path(), "upFiles/person", "E1_a.png", name).message(), "非法的文件路径") << name;
    }
    EXPECT_TRUE(fs::exists(dir.file("upFiles/person/E1_a.png")));
    // A sub-folder is never made on the way.
    EXPECT_FALSE(WriteStoredFile(dir.path(), "upFiles/person", "sub/b.png", "x").ok());
    EXPECT_FALSE(fs::exists(dir.file("upFiles/person/sub")));
    size_t leftovers = 0;
    for (const auto& e : fs::directory_iterator(dir.file("upFiles/person"))) leftovers += e.path().filename() != "E1_a.png";
    EXPECT_EQ(leftovers, 0u);
}

}  // namespace
}  // namespace corvex
