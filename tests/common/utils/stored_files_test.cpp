#include "common/utils/stored_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

}  // namespace
}  // namespace corvex
