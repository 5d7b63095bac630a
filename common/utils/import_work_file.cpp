/*
 * Puts upload bytes into a uniquely named file whose life is tied to an object that unlinks it.
 * UseImportWorkFolder prepares a folder and then publishes it in folderInUse, which Create reads
 * through ImportWorkFolder for every new file. ProgramImportWorkFolder only computes a name and
 * touches neither the disk folder nor that setting.
 */
#include "common/utils/import_work_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace corvex {

namespace {

std::mutex folderMutex;
std::string folderInUse;  // empty: the system's temporary folder

std::string errnoText(int err) { return std::strerror(err); }

}  // namespace

Result<std::string> ProgramImportWorkFolder() {
    std::error_code ec;
    std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    if (ec) return Error(ec.message());
    return (tmp / ("corvexarc-import-" + std::to_string(::geteuid()))).string();
}

Status UseImportWorkFolder(const std::string& folder) {
    if (folder.empty()) {
        std::lock_guard lock(folderMutex);
        folderInUse.clear();
        return {};
    }
    // An existing folder is accepted here because the checks below decide whether it may be used.
    // Only the last path element is made, so the parent must exist.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return Error(errnoText(errno));
    // Opened without following a link, so a link planted under the name is refused.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Error(folder + ": " + errnoText(errno));
    // Owner and mode are checked and changed through the descriptor, so they concern the very
    // folder opened above.
    struct stat st {};
    Status made;
    if (::fstat(fd, &st) != 0) made = Error(errnoText(errno));
    else if (st.st_uid != ::geteuid()) made = Error(folder + ": 不是本用户的文件夹");
    else if ((st.st_mode & 0777) != 0700 && ::fchmod(fd, 0700) != 0) made = Error(errnoText(errno));
    ::close(fd);
    if (!made) return made;

    std::error_code ec;
    // This also deletes work files still in use, so the call must come before any import makes
    // files in the folder.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::error_code gone;
        std::filesystem::remove_all(entry.path(), gone);  // links are removed, never followed
    }
    if (ec) return Error(ec.message());
    // Published last: after any earlier error return the previous folder stays in use.
    std::lock_guard lock(folderMutex);
    folderInUse = folder;
    return {};
}

Result<std::string> ImportWorkFolder() {
    {
        std::lock_guard lock(folderMutex);
        if (!folderInUse.empty()) return folderInUse;
    }
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) return Error(ec.message());
    return dir.string();
}

Result<std::unique_ptr<ImportWorkFile>> ImportWorkFile::Create(const std::string& prefix, const std::string& suffix,
                                                               const std::string& bytes) {
    auto dir = ImportWorkFolder();
    if (!dir) return dir.error();
    std::string path = (std::filesystem::path(*dir) / (prefix + "XXXXXX" + suffix)).string();
    // The six X are replaced in place, so path then holds the real name. The suffix length tells
    // where they end, 5 for ".xlsx".
    int fd = ::mkostemps(path.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) return Error(errnoText(errno));
    // From here the object owns the file, so every error return below unlinks it.
    auto file = std::unique_ptr<ImportWorkFile>(new ImportWorkFile(path));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved first, since close may overwrite errno.
            int err = errno;
            ::close(fd);
            return Error(errnoText(err));
        }
        // A write may take fewer bytes than asked; the loop goes on from there.
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) return Error(errnoText(errno));
    return file;
}

ImportWorkFile::~ImportWorkFile() {
    if (reader) reader->Close();
    reader.reset();
    ::unlink(path_.c_str());
}

}  // namespace corvex
