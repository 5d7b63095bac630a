#include <gtk/gtk.h>

#include <cstdio>

#include "platform/window.h"

namespace corvex {

void ShowErrorDialog(const std::string& title, const std::string& text) {
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "%s\n%s\n", title.c_str(), text.c_str());
        return;
    }
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    // GTK 3 no longer draws the type's icon by itself.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* icon = gtk_image_new_from_icon_name("dialog-error", GTK_ICON_SIZE_DIALOG);
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(dialog), icon);
    gtk_widget_show(icon);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // Let the closed box vanish before the process goes on or ends.
    while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace corvex
