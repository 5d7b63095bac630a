/*
 * Finds page files in a table linked into the program and picks their MIME type from the path's
 * ending.
 */
#include "platform/assets/page_assets.h"

#include <cstdint>

extern "C" {
struct CorvexAssetEntry {
    const char* name;
    const char* data;
    uint64_t size;
};
// The table ends with an entry whose name is null; the lookup loop relies on it.
extern const CorvexAssetEntry corvex_page_assets[];
}

namespace corvex {

const char* MimeTypeFor(std::string_view path) {
    static const std::pair<std::string_view, const char*> kTypes[] = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
        {".json", "application/json"}, {".svg", "image/svg+xml"}, {".png", "image/png"},
        {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".gif", "image/gif"},
        {".ico", "image/x-icon"}, {".webp", "image/webp"}, {".woff", "font/woff"},
        {".woff2", "font/woff2"}, {".ttf", "font/ttf"}, {".pdf", "application/pdf"},
        {".txt", "text/plain; charset=utf-8"}, {".map", "application/json"},
    };
    for (const auto& [ext, type] : kTypes) {
        // The size check comes first because a shorter path would wrap the subtraction and make
        // substr throw. Matching is case-sensitive: "/a.js" gives text/javascript, "/a.JS" the
        // fallback.
        if (path.size() >= ext.size() && path.substr(path.size() - ext.size()) == ext) return type;
    }
    return "application/octet-stream";
}

std::optional<PageAsset> FindPageAsset(std::string_view path) {
    // Replaced before the search so that the MIME type, too, comes from "/index.html".
    if (path.empty() || path == "/") path = "/index.html";
    for (const CorvexAssetEntry* e = corvex_page_assets; e->name; ++e) {
        if (path == e->name) return PageAsset{std::string_view(e->data, e->size), MimeTypeFor(path)};
    }
    return std::nullopt;
}

}  // namespace corvex
