#pragma once

#include <windows.h>

#include <string>

namespace ui {

// The server's name, which is the caption of the boxes that have none of their own.
std::string AppTitle();

// The host's main window on the calling thread; null when it has none.
HWND MainWindow();

// Gives the button pressed. `style` holds the MB_ flags for buttons and icon; the owner may be
// null.
int ShowMessage(HWND owner, const std::string& text, const std::string& caption, UINT style);

void ShowError(HWND owner, const std::string& text, const std::string& caption = AppTitle());
void ShowHint(HWND owner, const std::string& text, const std::string& caption = AppTitle());

// True for Yes.
bool Ask(HWND owner, const std::string& text, const std::string& caption = AppTitle());

// The window property that tells the dialogs of all our servers from the host's windows.
inline constexpr char kOwnDialogMark[] = "KorvexDialog";

}  // namespace ui
