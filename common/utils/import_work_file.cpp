#include "common/utils/import_work_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace corvex {

Result<std::unique_ptr<ImportWorkFile>> ImportWorkFile::Create(const std::string& prefix, const std::string& suffix,
                                                               const std::string& bytes) {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) return Error(ec.message());
    std::string path = (dir / (prefix + "XXXXXX" + suffix)).string();
    int fd = ::mkostemps(path.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) return Error(std::strerror(errno));
    auto file = std::unique_ptr<ImportWorkFile>(new ImportWorkFile(path));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return Error(std::strerror(err));
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) return Error(std::strerror(errno));
    return file;
}

ImportWorkFile::~ImportWorkFile() {
    if (reader) reader->Close();
    reader.reset();
    ::unlink(path_.c_str());
}

}  // namespace corvex
