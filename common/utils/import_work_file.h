#pragma once
// A workbook upload's work file: created exclusively with a unique name part
// and mode 0600 in the system's temporary folder, removed when it goes out of
// scope. The reader, when one is opened on it, is closed first.
#include <memory>
#include <optional>
#include <string>

#include "common/utils/xlsx_reader.h"
#include "framework/result/result.h"

namespace corvex {

class ImportWorkFile {
public:
    // The file name is prefix + six unique characters + suffix.
    static Result<std::unique_ptr<ImportWorkFile>> Create(const std::string& prefix, const std::string& suffix,
                                                          const std::string& bytes);
    ~ImportWorkFile();
    ImportWorkFile(const ImportWorkFile&) = delete;
    ImportWorkFile& operator=(const ImportWorkFile&) = delete;

    const std::string& path() const { return path_; }
    std::optional<XlsxReader> reader;

private:
    explicit ImportWorkFile(std::string path) : path_(std::move(path)) {}
    std::string path_;
};

}  // namespace corvex
