#pragma once
// The desktop window: one native window showing the built-in page, with the
// application object bound to it.
#include <string>

#include "framework/result/result.h"
#include "platform/shell.h"

namespace corvex {

// Opens the window and runs its loop on the calling (main) thread until the
// window closes. Fails when there is no display or the window cannot be made.
Status RunWindow(const WindowOptions& options);

// A modal message box with an error icon and an OK button. With no display the
// title and text go to standard error instead.
void ShowErrorDialog(const std::string& title, const std::string& text);

}  // namespace corvex
