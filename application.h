#pragma once
// The application object: the one object bound to the page, shared by the
// window and the test host.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "platform/shell.h"

namespace corvex {

class API;

class App : public BridgeTarget {
public:
    explicit App(std::string appDir);
    ~App() override;

    std::string ApiCall(const std::string& route, const std::string& body) override;
    void QuitApp() override;
    void SetInMainPage(bool flag) override;
    std::string OpenHelpPdf() override;
    void Startup(ShellRuntime* runtime) override;
    bool BeforeClose() override;

    // True once the start-up hook has built the router.
    bool Ready() const;
    // Waits until pending log rows are written (bounded), for an orderly exit.
    void DrainPendingWrites();

private:
    std::shared_ptr<API> currentApi() const;
    // One call through the router, under the restore gate; its answer's text.
    std::string dispatchCall(const std::string& route, const std::string& body);
    void rebuildRouter();

    std::string appDir_;
    std::atomic<ShellRuntime*> runtime_{nullptr};
    mutable std::mutex apiMutex_;
    mutable std::condition_variable apiReady_;
    std::shared_ptr<API> api_;
};

// Process-wide close-protocol flags.
extern std::atomic<bool> inMainPage;
extern std::atomic<bool> quitting;

}  // namespace corvex
