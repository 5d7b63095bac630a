#pragma once
// The narrow interface between the application and whatever shell shows it:
// the GTK window, or the headless test host.
#include <functional>
#include <string>

namespace corvex {

// What the application may ask of its shell while it runs.
class ShellRuntime {
public:
    virtual ~ShellRuntime() = default;
    // Ends the window loop; the before-close hook runs once more on the way out.
    virtual void Quit() = 0;
    // Sends a named event with no payload to the page (thread-safe).
    virtual void Emit(const std::string& event) = 0;
};

// The object the page reaches through the bridge.
class BridgeTarget {
public:
    virtual ~BridgeTarget() = default;
    virtual std::string ApiCall(const std::string& route, const std::string& body) = 0;
    virtual void QuitApp() = 0;
    virtual void SetInMainPage(bool flag) = 0;
    virtual std::string OpenHelpPdf() = 0;
    // Start-up hook: runs on a task of its own while the window opens.
    virtual void Startup(ShellRuntime* runtime) = 0;
    // Before-close hook: true keeps the window open.
    virtual bool BeforeClose() = 0;
};

struct WindowOptions {
    std::string title;
    int width = 1280;
    int height = 800;
    BridgeTarget* target = nullptr;
};

}  // namespace corvex
