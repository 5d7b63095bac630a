// Content types as the desktop sees them: GIO's guess from a file's name and
// first bytes over the shared MIME database, which the desktop's opener uses.
#include <gio/gio.h>

#include <memory>

#include "platform/desktop.h"

namespace corvex {

namespace {

struct GFree {
    void operator()(gchar* p) const { g_free(p); }
};

std::string guess(const char* name, const std::string& head) {
    std::unique_ptr<gchar, GFree> type(g_content_type_guess(
        name, reinterpret_cast<const guchar*>(head.data()), head.size(), nullptr));
    return type ? std::string(type.get()) : std::string();
}

// What the opener would start rather than show: launchers, executables of any
// system, scripts (the database makes them kinds of executable), installers.
bool runnable(const std::string& type) {
    static const char* const kinds[] = {
        "application/x-desktop",
        "application/x-executable",
        "application/x-sharedlib",
        "application/x-shellscript",
        "application/x-ms-dos-executable",
        "application/x-msdownload",
        "application/x-msi",
        "application/x-ms-shortcut",
        "application/vnd.microsoft.portable-executable",
        "application/x-java-archive",
        "application/vnd.appimage",
        "application/x-bat",
        "text/vbscript",
        "application/x-perl",
        "application/x-ruby",
        "application/x-php",
        "text/x-python",
        "text/x-python3",
        "application/vnd.debian.binary-package",
        "application/x-rpm",
    };
    for (const char* kind : kinds)
        if (g_content_type_is_a(type.c_str(), kind)) return true;
    return false;
}

}  // namespace

std::string ContentTypeOfBytes(const std::string& head) {
    std::unique_ptr<gchar, GFree> mime(g_content_type_get_mime_type(guess(nullptr, head).c_str()));
    return mime ? std::string(mime.get()) : std::string();
}

bool IsRunnableFile(const std::string& name, const std::string& head) {
    return runnable(guess(name.c_str(), head)) || runnable(guess(nullptr, head));
}

}  // namespace corvex
