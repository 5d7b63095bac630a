/* The baseline of the first-paint benchmark: a bare GTK 3 window of the
 * program's size with a WebKitGTK view that shows, from a string, a static
 * page of the login box's layout (same gradient, box, fields and button
 * colour, same fonts). No project code, no script, no files served.
 * WebKit's default settings; with --cpu it draws on the CPU as the program does. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string.h>

static const char kLoginBoxPage[] =
    "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>login</title><style>"
    "html,body{height:100%;margin:0;padding:0}"
    "body{font-family:Helvetica Neue,Helvetica,PingFang SC,Hiragino Sans GB,Microsoft YaHei,Arial,sans-serif;"
    "-webkit-font-smoothing:antialiased}"
    "*{box-sizing:border-box}"
    ".login{display:flex;justify-content:center;align-items:center;height:100%;min-height:100vh;"
    "background:linear-gradient(135deg,#1f3b73 0%,#2e5aa8 45%,#5b8bd6 100%)}"
    ".form{border-radius:6px;background:#fff;width:400px;padding:25px 25px 5px 25px}"
    ".title{margin:0 auto 30px auto;text-align:center;color:#707070;white-space:nowrap}"
    ".edition{margin-left:15px;color:red;font-size:14px;font-weight:normal}"
    ".item{margin-bottom:18px}"
    ".input{display:flex;align-items:center;height:40px;padding:1px 15px;border-radius:4px;"
    "box-shadow:0 0 0 1px #dcdfe6 inset;font-size:14px;color:#a8abb2}"
    ".button{display:flex;align-items:center;justify-content:center;width:100%;height:40px;border:0;"
    "border-radius:4px;background:#409eff;color:#fff;font-size:14px}"
    ".footer{position:fixed;bottom:0;width:100%;height:40px;line-height:40px;text-align:center;color:#fff;"
    "font-family:Arial,sans-serif;font-size:12px}"
    "</style></head><body><div class=\"login\"><div class=\"form\">"
    "<h3 class=\"title\">Corvex人事档案管理系统<span class=\"edition\">单机版</span></h3>"
    "<div class=\"item\"><div class=\"input\">账号</div></div>"
    "<div class=\"item\"><div class=\"input\">密码</div></div>"
    "<div class=\"item\"><div class=\"button\">登 录</div></div>"
    "</div><div class=\"footer\"></div></div></body></html>";

int main(int argc, char **argv) {
    if (!gtk_init_check(&argc, &argv)) {
        g_printerr("no display\n");
        return 1;
    }
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "first paint baseline");
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    GtkWidget *view = webkit_web_view_new();
    if (argc > 1 && strcmp(argv[1], "--cpu") == 0) {
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kLoginBoxPage, NULL);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
