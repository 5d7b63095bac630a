#pragma once
// The built page files, compiled into the executable.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvex {

// Both point into the executable: serving a file copies nothing.
struct PageAsset {
    std::string_view data;
    const char* mime;
};

// Looks up a page file by its absolute path ("/index.html", "/assets/x.js").
// "/" and "" give index.html. Unknown paths give nothing.
std::optional<PageAsset> FindPageAsset(std::string_view path);

// MIME type by file extension.
const char* MimeTypeFor(std::string_view path);

}  // namespace corvex
