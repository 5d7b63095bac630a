#pragma once
// A workbook upload's work file: created exclusively with a unique name part
// and mode 0600, removed when it goes out of scope. The reader, when one is
// opened on it, is closed first.
//
// The work files live in one folder. The program keeps them in a private
// folder (0700) of its own inside the system's temporary folder and empties it
// at start-up while it holds its single-instance lock, so that no work file
// outlives a crash; the test host takes a fresh folder per run. Until a folder
// is set, the system's temporary folder itself serves.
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

// The program's own folder: "corvexarc-import-" and the user id, inside the
// system's temporary folder as it is at the call.
Result<std::string> ProgramImportWorkFolder();

// Makes folder the private folder of the work files (created when missing,
// mode 0700, refused when it is a link or not this user's) and removes
// everything in it; later work files are made there. An empty name returns
// to the system's temporary folder.
Status UseImportWorkFolder(const std::string& folder);

// The folder work files are made in now.
Result<std::string> ImportWorkFolder();

}  // namespace corvex
