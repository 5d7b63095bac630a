#include "common/utils/workbook_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include <unistd.h>

#include "common/utils/import_work_file.h"

namespace corvex {

WorkbookFile::~WorkbookFile() {
    if (wb_) lxw_workbook_free(wb_);
    if (!path_.empty()) ::unlink(path_.c_str());
}

Status WorkbookFile::Create(bool rowByRow) {
    // Beside the import work files, so that a crash during an export leaves nothing behind either.
    auto dir = ImportWorkFolder();
    if (!dir) return Status("写入Excel缓冲区失败: " + dir.message());
    std::string tmpl = (std::filesystem::path(*dir) / "corvex-export-XXXXXX").string();
    int fd = ::mkstemp(tmpl.data());  // mode 0600
    if (fd < 0) return Status(std::string("写入Excel缓冲区失败: ") + std::strerror(errno));
    ::close(fd);
    path_ = tmpl;
    lxw_workbook_options options{};
    options.constant_memory = rowByRow ? LXW_TRUE : LXW_FALSE;
    wb_ = workbook_new_opt(path_.c_str(), &options);
    if (!wb_) return Status(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED));
    return Status::Ok();
}

Result<std::string> WorkbookFile::CloseAndRead() {
    // The library stamps each workbook's creation time through gmtime's one
    // shared buffer while it closes: exports that close at once would race on it.
    static std::mutex closing;
    lxw_error err;
    {
        std::lock_guard lock(closing);
        err = workbook_close(wb_);  // frees the workbook on every outcome
    }
    wb_ = nullptr;
    if (err != LXW_NO_ERROR) return Error(std::string("写入Excel缓冲区失败: ") + lxw_strerror(err));
    std::ifstream in(path_, std::ios::binary | std::ios::ate);
    if (!in.is_open()) return Error(std::string("写入Excel缓冲区失败: ") + std::strerror(errno));
    std::string bytes(static_cast<size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) return Error(std::string("写入Excel缓冲区失败: ") + std::strerror(errno));
    return bytes;
}

}  // namespace corvex
