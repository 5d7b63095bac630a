// The desktop window over GTK 3 and WebKitGTK: the built-in page served from
// memory on its own scheme, the bridge to the application object, the close
// protocol, downloads, outside links and the windows the page opens.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/desktop.h"
#include "platform/gtk/window_internal.h"

namespace corvex {
namespace gtkshell {
namespace {

// How long the window waits at the end for bridge calls still running.
constexpr auto kCallDrainTimeout = std::chrono::seconds(5);

// Everything one window shares with the threads that serve its calls. Fields
// marked "main" are touched on the GTK main thread only.
struct ShellState {
    BridgeTarget* target = nullptr;
    std::string token;
    WindowSetup setup;
    GtkWidget* window = nullptr;   // main
    WebKitWebView* view = nullptr;  // main
    bool open = false;              // main

    std::mutex callsMutex;
    std::condition_variable callsDone;
    int callsRunning = 0;
};

using StatePtr = std::shared_ptr<ShellState>;

// Queues fn on the GTK main loop, from any thread.
void postToMain(std::function<void()> fn) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer p) -> gboolean {
            (*static_cast<std::function<void()>*>(p))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(fn)), [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

// Starts the close of the window as its close button would, after the
// before-close hook had its say. Main thread only.
void requestClose(const StatePtr& st) {
    if (!st->open) return;
    if (st->target && st->target->BeforeClose()) return;
    gtk_widget_destroy(st->window);
}

void emitToPage(const StatePtr& st, const std::string& event) {
    if (!st->open || !st->view) return;
    const std::string name = nlohmann::json(event).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const std::string script = "window.__corvexDispatch && window.__corvexDispatch(" + name + ");";
    webkit_web_view_evaluate_javascript(st->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// The runtime the application keeps. It may outlive the window (worker threads
// finishing late), so it holds the state by shared pointer and is never freed.
class Runtime : public ShellRuntime {
public:
    explicit Runtime(StatePtr st) : st_(std::move(st)) {}
    void Quit() override {
        postToMain([st = st_] { requestClose(st); });
    }
    void Emit(const std::string& event) override {
        postToMain([st = st_, event] { emitToPage(st, event); });
    }

private:
    StatePtr st_;
};

std::string randomToken() {
    std::random_device rd;
    std::string token;
    static const char* hex = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) token.push_back(hex[rd() & 15]);
    return token;
}

// ---- the page files ----

// The body is the executable's own bytes (or a literal): the stream reads them
// where they lie.
void finishWith(WebKitURISchemeRequest* request, int status, const char* reason, std::string_view body,
                const char* mime) {
    GInputStream* stream = g_memory_input_stream_new_from_data(body.data(), static_cast<gssize>(body.size()), nullptr);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
    webkit_uri_scheme_response_set_status(response, status, reason);
    webkit_uri_scheme_response_set_content_type(response, mime);
    // The page's own fetches read the type from the header.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", mime);
    soup_message_headers_replace(headers, "Content-Length", std::to_string(body.size()).c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

void servePage(WebKitURISchemeRequest* request, gpointer data) {
    auto* st = static_cast<ShellState*>(data);
    static constexpr std::string_view kNotFound = "Not Found";
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    if (!IsOwnPageUri(uri ? uri : "")) {
        finishWith(request, 404, "Not Found", kNotFound, "text/plain; charset=utf-8");
        return;
    }
    const char* rawPath = webkit_uri_scheme_request_get_path(request);
    gchar* path = g_uri_unescape_string(rawPath ? rawPath : "/", nullptr);
    std::optional<PageAsset> asset;
    if (path && st->setup.assets) asset = st->setup.assets(path);
    g_free(path);
    if (!asset) {
        finishWith(request, 404, "Not Found", kNotFound, "text/plain; charset=utf-8");
        return;
    }
    finishWith(request, 200, "OK", asset->data, asset->mime);
}

// ---- the bridge ----

std::optional<std::string> stringProperty(JSCValue* object, const char* name) {
    JSCValue* v = jsc_value_object_get_property(object, name);
    std::optional<std::string> out;
    if (jsc_value_is_string(v)) {
        gchar* s = jsc_value_to_string(v);
        out = s;
        g_free(s);
    }
    g_object_unref(v);
    return out;
}

// The call's arguments, when it has exactly `count` of them.
std::optional<std::vector<JSCValue*>> argumentList(JSCValue* message, int count) {
    JSCValue* args = jsc_value_object_get_property(message, "args");
    std::optional<std::vector<JSCValue*>> out;
    if (jsc_value_is_array(args)) {
        JSCValue* len = jsc_value_object_get_property(args, "length");
        if (jsc_value_to_int32(len) == count) {
            std::vector<JSCValue*> values;
            for (int i = 0; i < count; ++i) values.push_back(jsc_value_object_get_property_at_index(args, i));
            out = std::move(values);
        }
        g_object_unref(len);
    }
    g_object_unref(args);
    return out;
}

void releaseAll(std::vector<JSCValue*>& values) {
    for (JSCValue* v : values) g_object_unref(v);
}

std::string valueText(JSCValue* v) {
    gchar* s = jsc_value_to_string(v);
    std::string out = s ? s : "";
    g_free(s);
    return out;
}

// Runs one call on a thread of its own and answers the page on the main
// thread: with the text, with undefined when there is none, or with an error.
void runOnWorker(const StatePtr& st, WebKitScriptMessageReply* reply, JSCContext* context,
                 std::function<std::optional<std::string>()> work) {
    webkit_script_message_reply_ref(reply);
    g_object_ref(context);
    {
        std::lock_guard lock(st->callsMutex);
        ++st->callsRunning;
    }
    std::thread([st, reply, context, work = std::move(work)] {
        std::optional<std::string> result;
        std::optional<std::string> failure;
        try {
            result = work();
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "unknown failure";
        }
        postToMain([reply, context, result = std::move(result), failure = std::move(failure)] {
            if (failure) {
                webkit_script_message_reply_return_error_message(reply, failure->c_str());
            } else {
                JSCValue* value;
                if (result) {
                    GBytes* bytes = g_bytes_new(result->data(), result->size());
                    value = jsc_value_new_string_from_bytes(context, bytes);
                    g_bytes_unref(bytes);
                } else {
                    value = jsc_value_new_undefined(context);
                }
                webkit_script_message_reply_return_value(reply, value);
                g_object_unref(value);
            }
            webkit_script_message_reply_unref(reply);
            g_object_unref(context);
        });
        std::lock_guard lock(st->callsMutex);
        --st->callsRunning;
        st->callsDone.notify_all();
    }).detach();
}

gboolean onScriptMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                         gpointer data) {
    const StatePtr& st = *static_cast<StatePtr*>(data);
    auto refuse = [reply](const char* why) {
        webkit_script_message_reply_return_error_message(reply, why);
        return TRUE;
    };

    // Only the top frame of our own page knows the token, and only while the
    // window shows our page.
    const char* pageUri = st->view ? webkit_web_view_get_uri(st->view) : nullptr;
    if (!st->open || !pageUri || !IsOwnPageUri(pageUri) || !jsc_value_is_object(message)) return refuse("refused");
    auto token = stringProperty(message, "token");
    if (!token || *token != st->token) return refuse("refused");
    BridgeTarget* target = st->target;
    if (!target) return refuse("no application object");

    auto method = stringProperty(message, "method");
    JSCContext* context = jsc_value_get_context(message);
    if (method == "ApiCall") {
        auto args = argumentList(message, 2);
        if (!args) return refuse("ApiCall takes a route text and a body text");
        const bool texts = jsc_value_is_string((*args)[0]) && jsc_value_is_string((*args)[1]);
        std::string route = texts ? valueText((*args)[0]) : "";
        std::string body = texts ? valueText((*args)[1]) : "";
        releaseAll(*args);
        if (!texts) return refuse("ApiCall takes a route text and a body text");
        runOnWorker(st, reply, context, [target, route = std::move(route), body = std::move(body)] {
            return std::optional<std::string>(target->ApiCall(route, body));
        });
    } else if (method == "SetInMainPage") {
        auto args = argumentList(message, 1);
        if (!args) return refuse("SetInMainPage takes one flag");
        const bool isFlag = jsc_value_is_boolean((*args)[0]);
        const bool flag = isFlag && jsc_value_to_boolean((*args)[0]);
        releaseAll(*args);
        if (!isFlag) return refuse("SetInMainPage takes one flag");
        // Stored here on the main thread, in the order the page sent them, so
        // that quick route changes cannot overtake each other.
        target->SetInMainPage(flag);
        JSCValue* undefined = jsc_value_new_undefined(context);
        webkit_script_message_reply_return_value(reply, undefined);
        g_object_unref(undefined);
    } else if (method == "QuitApp") {
        runOnWorker(st, reply, context, [target] {
            target->QuitApp();
            return std::optional<std::string>();
        });
    } else if (method == "OpenHelpPdf") {
        runOnWorker(st, reply, context, [target] { return std::optional<std::string>(target->OpenHelpPdf()); });
    } else {
        return refuse("unknown method");
    }
    return TRUE;
}

// ---- navigation, new windows and downloads ----

bool isOutsideWebAddress(std::string_view uri) {
    return uri.rfind("http://", 0) == 0 || uri.rfind("https://", 0) == 0;
}

// Frames of our own page may show blank, inline or object-URL documents (the
// print frame, for one); nothing else.
bool isInlineDocument(std::string_view uri) {
    return uri == "about:blank" || uri == "about:srcdoc" || uri.rfind("data:", 0) == 0 ||
           uri.rfind(std::string("blob:") + kPageRoot, 0) == 0;
}

// What a view may show: where its frames may go, and what its top frame shows.
struct ViewPolicy {
    bool (*frameMayShow)(std::string_view uri);
    bool (*topMayShow)(std::string_view uri);
};

// The window of the built-in page: our own page on top; blank, inline or
// object-URL documents in frames (the print frame, for one). Exports saved
// through a download link become downloads before any response is decided.
const ViewPolicy kPagePolicy{[](std::string_view uri) { return IsOwnPageUri(uri) || isInlineDocument(uri); },
                             IsOwnPageUri};
// A window the page opened: a blank document it writes into (a print
// preview), or an inline or object-URL picture; never the built-in page.
const ViewPolicy kInAppWindowPolicy{isInlineDocument, isInlineDocument};

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
    const auto* policy = static_cast<const ViewPolicy*>(data);
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
            auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
            WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
            const char* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            const std::string uri = raw ? raw : "";
            if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && policy->frameMayShow(uri)) {
                webkit_policy_decision_use(decision);
                return TRUE;
            }
            // Outside web addresses that the user follows (a link, a new
            // window) belong in the desktop's browser; the window itself never
            // leaves what it shows, and frames never load them.
            const bool followed =
                type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
                webkit_navigation_action_is_user_gesture(action) ||
                webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
            if (followed && isOutsideWebAddress(uri)) {
                Status opened = OpenWithDefaultApp(uri);
                if (!opened.ok()) std::fprintf(stderr, "cannot open %s: %s\n", uri.c_str(), opened.message().c_str());
            }
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
            auto* resp = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            const char* raw = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(resp));
            if (webkit_response_policy_decision_is_main_frame_main_resource(resp) && !policy->topMayShow(raw ? raw : "")) {
                webkit_policy_decision_ignore(decision);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

gboolean onDecideDestination(WebKitDownload* download, gchar* suggested, gpointer) {
    GtkWidget* parent = nullptr;
    if (WebKitWebView* view = webkit_download_get_web_view(download)) {
        parent = gtk_widget_get_toplevel(GTK_WIDGET(view));
    }
    GtkWidget* dialog = gtk_file_chooser_dialog_new("保存文件", parent ? GTK_WINDOW(parent) : nullptr,
                                                    GTK_FILE_CHOOSER_ACTION_SAVE, "取消", GTK_RESPONSE_CANCEL, "保存",
                                                    GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    gtk_file_chooser_set_current_folder(chooser, downloads ? downloads : g_get_home_dir());
    if (suggested && *suggested) gtk_file_chooser_set_current_name(chooser, suggested);

    // Closes with the window, should that go first; held until we are done.
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    g_object_ref(dialog);
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        gchar* uri = gtk_file_chooser_get_uri(chooser);
        webkit_download_set_allow_overwrite(download, TRUE);  // the chooser asked already
        webkit_download_set_destination(download, uri);
        g_free(uri);
    } else {
        webkit_download_cancel(download);
    }
    gtk_widget_destroy(dialog);
    g_object_unref(dialog);
    return TRUE;
}

// ---- windows the page opens ----

GtkWidget* onCreateView(WebKitWebView* opener, WebKitNavigationAction* action, gpointer data);

// WebKit refuses a script's move of a top frame to a data: address; a picture
// opened that way is loaded once more on the window's own behalf.
gboolean onInAppWindowLoadFailed(WebKitWebView* view, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
    const std::string failed = uri ? uri : "";
    if (failed.rfind("data:image/", 0) != 0 || !g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
        return FALSE;
    if (g_object_get_data(G_OBJECT(view), "corvex-picture-reloaded")) return FALSE;
    g_object_set_data(G_OBJECT(view), "corvex-picture-reloaded", GINT_TO_POINTER(1));
    g_object_ref(view);
    postToMain([view, failed] {
        webkit_web_view_load_uri(view, failed.c_str());
        g_object_unref(view);
    });
    return TRUE;
}

// Shown once the page has set it up; its window goes with the page's close().
void onInAppWindowReady(WebKitWebView* view, gpointer data) {
    const StatePtr& st = *static_cast<StatePtr*>(data);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    const char* title = webkit_web_view_get_title(view);
    if (title && *title) {
        gtk_window_set_title(GTK_WINDOW(window), title);
    } else if (st->window) {
        gtk_window_set_title(GTK_WINDOW(window), gtk_window_get_title(GTK_WINDOW(st->window)));
    }
    GdkRectangle geometry{0, 0, 0, 0};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &geometry);
    gtk_window_set_default_size(GTK_WINDOW(window), geometry.width > 0 ? geometry.width : 1000,
                                geometry.height > 0 ? geometry.height : 720);
    if (st->window) {
        gtk_window_set_transient_for(GTK_WINDOW(window), GTK_WINDOW(st->window));
        gtk_window_set_destroy_with_parent(GTK_WINDOW(window), TRUE);
    }
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER_ON_PARENT);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(view, "notify::title", G_CALLBACK(+[](WebKitWebView* v, GParamSpec*, gpointer w) {
                         const char* t = webkit_web_view_get_title(v);
                         if (t && *t) gtk_window_set_title(GTK_WINDOW(w), t);
                     }),
                     window);
    g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
    gtk_widget_show_all(window);
}

// window.open asks for a new view. Outside addresses go to the desktop's
// browser; a blank document, or an inline or object-URL picture, opens in a
// window of our own without the bridge (its document may reach its opener's).
GtkWidget* onCreateView(WebKitWebView* opener, WebKitNavigationAction* action, gpointer data) {
    const char* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string uri = raw ? raw : "";
    if (isOutsideWebAddress(uri)) {
        Status opened = OpenWithDefaultApp(uri);
        if (!opened.ok()) std::fprintf(stderr, "cannot open %s: %s\n", uri.c_str(), opened.message().c_str());
        return nullptr;
    }
    if (!uri.empty() && !isInlineDocument(uri)) return nullptr;
    // WebKit runs the opener's scripts in it too: the bridge script stays
    // out of opened windows, and a message without the token is refused.
    GtkWidget* view = webkit_web_view_new_with_related_view(opener);
    g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), const_cast<ViewPolicy*>(&kInAppWindowPolicy));
    g_signal_connect(view, "create", G_CALLBACK(onCreateView), data);
    g_signal_connect(view, "ready-to-show", G_CALLBACK(onInAppWindowReady), data);
    g_signal_connect(view, "load-failed", G_CALLBACK(onInAppWindowLoadFailed), nullptr);
    return view;
}

void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), nullptr);
}

// ---- the window ----

gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
    const StatePtr& st = *static_cast<StatePtr*>(data);
    return st->target && st->target->BeforeClose() ? TRUE : FALSE;
}

void onDestroy(GtkWidget*, gpointer data) {
    const StatePtr& st = *static_cast<StatePtr*>(data);
    st->open = false;
    st->view = nullptr;
    st->window = nullptr;
    gtk_main_quit();
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    const StatePtr& st = *static_cast<StatePtr*>(data);
    if (event != WEBKIT_LOAD_FINISHED || !st->setup.onPageLoaded) return;
    const char* uri = webkit_web_view_get_uri(view);
    if (uri && IsOwnPageUri(uri)) st->setup.onPageLoaded(view);
}

// Forms and lists need no GPU, and composited drawing costs a GL context and
// its memory in the web process before the first frame (most of a second and
// about 100 MB where GL runs in software). Without it view transitions draw
// nothing, so they are switched off: the page's light/dark switch then
// changes at once, as where they are not supported.
void drawOnTheCpu(WebKitSettings* settings) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        if (std::string_view(webkit_feature_get_identifier(feature)) == "ViewTransitions") {
            webkit_settings_set_feature_enabled(settings, feature, FALSE);
        }
    }
    webkit_feature_list_unref(features);
}

}  // namespace

Status RunWindowWith(const WindowOptions& options, const WindowSetup& setup) {
    if (!gtk_init_check(nullptr, nullptr)) return Status("无法打开窗口: 没有可用的图形显示");

    auto st = std::make_shared<ShellState>();
    st->target = options.target;
    st->token = randomToken();
    st->setup = setup;
    // Signal handlers get a pointer to this one shared pointer, alive until the end.
    auto* handle = new StatePtr(st);
    auto* runtime = new Runtime(st);  // kept by the application past this run

    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", setup.dataDir.c_str(), "base-cache-directory", setup.cacheDir.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
    webkit_web_context_register_uri_scheme(context, kScheme, servePage, st.get(), nullptr);
    g_signal_connect(context, "download-started", G_CALLBACK(onDownloadStarted), nullptr);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    const std::string script = BridgeScript(st->token);
    const std::string pattern = std::string(kPageRoot) + "*";
    const gchar* allow[] = {pattern.c_str(), nullptr};
    WebKitUserScript* userScript = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content, userScript);
    webkit_user_script_unref(userScript);
    g_signal_connect(content, (std::string("script-message-with-reply-received::") + kHandlerName).c_str(),
                     G_CALLBACK(onScriptMessage), handle);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandlerName, nullptr);

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    drawOnTheCpu(settings);
    // Script-opened windows need no user gesture: outside addresses go to the
    // desktop's browser, and the page's own (a print preview, a picture) open
    // without a bridge.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);

    GtkWidget* viewWidget = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                    "user-content-manager", content, "settings", settings, nullptr));
    st->view = WEBKIT_WEB_VIEW(viewWidget);
    g_signal_connect(viewWidget, "decide-policy", G_CALLBACK(onDecidePolicy), const_cast<ViewPolicy*>(&kPagePolicy));
    g_signal_connect(viewWidget, "create", G_CALLBACK(onCreateView), handle);
    g_signal_connect(viewWidget, "load-changed", G_CALLBACK(onLoadChanged), handle);

    st->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(st->window), options.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(st->window), options.width, options.height);
    gtk_window_set_position(GTK_WINDOW(st->window), GTK_WIN_POS_CENTER);
    gtk_container_add(GTK_CONTAINER(st->window), viewWidget);
    g_signal_connect(st->window, "delete-event", G_CALLBACK(onDeleteEvent), handle);
    g_signal_connect(st->window, "destroy", G_CALLBACK(onDestroy), handle);
    st->open = true;

    // The application comes up on a thread of its own while the window opens;
    // its calls that arrive meanwhile wait for it on their own threads.
    std::thread startup;
    if (st->target) startup = std::thread([target = st->target, runtime] { target->Startup(runtime); });

    webkit_web_view_load_uri(st->view, kPageRoot);
    gtk_widget_show_all(st->window);
    gtk_main();

    if (startup.joinable()) startup.join();
    {
        std::unique_lock lock(st->callsMutex);
        st->callsDone.wait_for(lock, kCallDrainTimeout, [&] { return st->callsRunning == 0; });
    }
    g_object_unref(settings);
    g_object_unref(content);
    g_object_unref(context);
    g_object_unref(data);
    return Status::Ok();
}

}  // namespace gtkshell

namespace {

std::string userFolder(const char* base) {
    gchar* p = g_build_filename(base, "corvexarc", nullptr);
    std::string out = p;
    g_free(p);
    return out;
}

}  // namespace

Status RunWindow(const WindowOptions& options) {
    gtkshell::WindowSetup setup;
    setup.assets = [](std::string_view path) { return FindPageAsset(path); };
    setup.dataDir = userFolder(g_get_user_data_dir());
    setup.cacheDir = userFolder(g_get_user_cache_dir());
    return gtkshell::RunWindowWith(options, setup);
}

}  // namespace corvex
