#include <string>

#include "platform/gtk/window_internal.h"

namespace corvex::gtkshell {

namespace {

// Runs at document start in the top frame of our own page only, never in a
// window the page opened (WebKit gives such a window its opener's scripts, and
// a document written into it takes the opener's address). The handler and the
// token stay inside the closure; the page sees the frozen bridge.
constexpr const char* kScriptTemplate = R"JS((() => {
  "use strict";
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.@HANDLER@;
  if (!handler || window.corvexBridge || window.opener) return;
  const token = "@TOKEN@";
  const post = handler.postMessage.bind(handler);
  const call = (method, args) => post({ token, method, args });
  const listeners = new Map();

  const bridge = {
    ApiCall: (routeText, bodyText) => call("ApiCall", [routeText, bodyText]),
    QuitApp: () => call("QuitApp", []).then(() => undefined),
    SetInMainPage: (flag) => call("SetInMainPage", [flag]).then(() => undefined),
    OpenHelpPdf: () => call("OpenHelpPdf", []),
    // count: -1 (or anything but a positive whole number) for every delivery.
    on(eventName, callback, count) {
      if (typeof callback !== "function") return;
      const name = String(eventName);
      const entry = { callback, remaining: Number.isInteger(count) && count > 0 ? count : -1 };
      if (!listeners.has(name)) listeners.set(name, []);
      listeners.get(name).push(entry);
    },
    off(eventName) {
      listeners.delete(String(eventName));
    },
  };

  const dispatch = (eventName, ...data) => {
    const name = String(eventName);
    const list = listeners.get(name);
    if (!list) return;
    for (const entry of list.slice()) {
      if (entry.remaining > 0 && --entry.remaining === 0) {
        const i = list.indexOf(entry);
        if (i >= 0) list.splice(i, 1);
      }
      try {
        entry.callback(...data);
      } catch (e) {
        console.error("corvexBridge listener of " + name + ":", e);
      }
    }
    if (list.length === 0) listeners.delete(name);
  };

  Object.defineProperty(window, "corvexBridge", { value: Object.freeze(bridge) });
  Object.defineProperty(window, "__corvexDispatch", { value: dispatch });
})();
)JS";

void replaceAll(std::string& text, std::string_view from, const std::string& to) {
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
}

}  // namespace

std::string BridgeScript(const std::string& token) {
    std::string script = kScriptTemplate;
    replaceAll(script, "@HANDLER@", kHandlerName);
    replaceAll(script, "@TOKEN@", token);
    return script;
}

bool IsOwnPageUri(std::string_view uri) {
    const std::string_view root = kPageRoot;
    return uri.substr(0, root.size()) == root;
}

}  // namespace corvex::gtkshell
