#pragma once
// The built-in configuration: a YAML text compiled into the program.
#include <string>

#include "framework/result/result.h"

namespace corvex {

struct Config {
    struct VelmorSection {
        std::string Name;         // window title
        std::string UpFilesPath;  // upload root below the application folder
        // Initial password given to users created by a workbook import.
        std::string ImportUserPassword;
    } Velmor;
    struct SqliteSection {
        std::string Path;  // database file, relative to the application folder
    } Sqlite;
};

// The built-in YAML text.
const std::string& BuiltinConfigText();
// Decodes a YAML text leniently: unknown keys are ignored.
Result<Config> DecodeConfig(const std::string& yamlText);
// Decodes the built-in text into appConfig. Ends the process on failure, which
// can only be a defect of the build.
void InitConfig();
const Config& AppConfig();

// The application folder: the database, uploads and settings are found
// against it. Set at start and by tests; "." until then.
void SetExeDir(const std::string& folder);
std::string ExeDir();

}  // namespace corvex
