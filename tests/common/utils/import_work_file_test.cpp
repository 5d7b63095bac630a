/*
 * Checks the private folder where imports and exports keep their working files: taking it into use
 * empties it and closes it to other users, and files made there vanish with the objects that own
 * them. UseImportWorkFolder sets the folder for the whole process, and ImportWorkFile and
 * WorkbookFile then create their files in it.
 */
#include "common/utils/import_work_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/utils/workbook_file.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

namespace fs = std::filesystem;

// Uses lstat, so a link would show its own mode and not that of its target.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 0777;
}

class ImportWorkFolderTest : public ::testing::Test {
protected:
    // The chosen folder outlives a test, so it is reset before the temp folder behind it goes
    // away.
    void TearDown() override { ASSERT_TRUE(UseImportWorkFolder("").ok()); }
    testing::TempFolder dir;
};

// What a killed import leaves behind goes when the folder is taken into use,
// as the program does at start-up under its single-instance lock.
TEST_F(ImportWorkFolderTest, TakingTheFolderEmptiesItAndMakesItPrivate) {
    const std::string folder = dir.file("work");
    fs::create_directories(folder + "/sub");
    std::ofstream(folder + "/nation_import_1_abcdef.xlsx") << "left by a crash";
    std::ofstream(dir.file("outside.txt")) << "keep";
    fs::create_symlink(dir.file("outside.txt"), folder + "/link");
    ::chmod(folder.c_str(), 0755);

    ASSERT_TRUE(UseImportWorkFolder(folder).ok());
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_TRUE(fs::exists(dir.file("outside.txt")));  // a link inside is removed, not followed
    EXPECT_EQ(*ImportWorkFolder(), folder);

    {
        // The block ends the life of work, and with it the file; the check after the block relies
        // on that.
        auto work = ImportWorkFile::Create("user_import_", "_a.xlsx", "bytes");
        ASSERT_TRUE(work.ok()) << work.message();
        EXPECT_EQ(fs::path((*work)->path()).parent_path(), fs::path(folder));
        EXPECT_EQ(modeOf((*work)->path()), 0600u);
    }
    EXPECT_TRUE(fs::is_empty(folder));

    // An export's workbook file is made there too, and goes with the export.
    {
        WorkbookFile book;
        ASSERT_TRUE(book.Create().ok());
        ASSERT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
        EXPECT_EQ(fs::directory_iterator(folder)->path().filename().string().rfind("corvex-export-", 0), 0u);
        EXPECT_TRUE(book.CloseAndRead().ok());
    }
    EXPECT_TRUE(fs::is_empty(folder));

    // A folder made fresh is private too.
    ASSERT_TRUE(UseImportWorkFolder(dir.file("fresh")).ok());
    EXPECT_EQ(modeOf(dir.file("fresh")), 0700u);
}

TEST_F(ImportWorkFolderTest, ALinkInPlaceOfTheFolderIsRefused) {
    fs::create_directories(dir.file("elsewhere"));
    std::ofstream(dir.file("elsewhere/keep.txt")) << "keep";
    fs::create_directory_symlink(dir.file("elsewhere"), dir.file("work"));
    EXPECT_FALSE(UseImportWorkFolder(dir.file("work")).ok());
    EXPECT_TRUE(fs::exists(dir.file("elsewhere/keep.txt")));
    // The refused path must not become the current folder either.
    EXPECT_NE(*ImportWorkFolder(), dir.file("work"));
}

TEST_F(ImportWorkFolderTest, TheProgramsFolderIsInsideTheTemporaryFolderAndPerUser) {
    const char* old = std::getenv("TMPDIR");
    // Copied because the pointer from getenv may not survive the setenv below.
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", dir.path().c_str(), 1);
    auto folder = ProgramImportWorkFolder();
    // Restored before the assertions, so a failing ASSERT cannot leave TMPDIR changed for later
    // tests.
    if (old) ::setenv("TMPDIR", saved.c_str(), 1);
    else ::unsetenv("TMPDIR");
    ASSERT_TRUE(folder.ok());
    EXPECT_EQ(*folder, dir.path() + "/corvexarc-import-" + std::to_string(::geteuid()));
}

}  // namespace
}  // namespace corvex
