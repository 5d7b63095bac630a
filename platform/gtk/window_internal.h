#pragma once
// Pieces of the GTK window that its tests reach: the run with its page files
// and data folders given by the caller, and the injected bridge script.
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/assets/page_assets.h"
#include "platform/window.h"

namespace corvex::gtkshell {

// The built-in page lives at corvex://app/.
inline constexpr const char* kScheme = "corvex";
inline constexpr const char* kPageRoot = "corvex://app/";
// Name of the script message handler behind window.corvexBridge.
inline constexpr const char* kHandlerName = "corvex";

struct WindowSetup {
    // Page files by absolute path; "/" is the start page.
    std::function<std::optional<PageAsset>(std::string_view path)> assets;
    // Persistent website data (local storage) and cache folders.
    std::string dataDir;
    std::string cacheDir;
    // Called on the main thread each time a page of our own has finished loading.
    std::function<void(WebKitWebView*)> onPageLoaded;
};

Status RunWindowWith(const WindowOptions& options, const WindowSetup& setup);

// The script that defines window.corvexBridge in the top frame. Messages carry
// the token so that the native side can tell them from any other frame's.
std::string BridgeScript(const std::string& token);

// True for addresses of the built-in page (corvex://app/...).
bool IsOwnPageUri(std::string_view uri);

}  // namespace corvex::gtkshell
