/*
 * Makes a uniquely named directory at construction and deletes it at destruction; copying is
 * disabled so that two objects never delete the same one.
 */
#pragma once
// A temporary folder for one test, removed with everything in it afterwards.
#include <filesystem>
#include <string>

#include <unistd.h>

namespace corvex::testing {

class TempFolder {
public:
    TempFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "corvex-test-XXXXXX").string();
        // mkdtemp overwrites the X characters in tmpl itself; when it fails, path_ stays empty and
        // the destructor removes nothing.
        char* made = mkdtemp(tmpl.data());
        path_ = made ? made : "";
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace corvex::testing
