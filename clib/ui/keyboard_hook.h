#pragma once

#include "clib/com/handle.h"

namespace ui {

// A host's message loop knows nothing of our modeless dialogs. While one is open, this takes its
// keys out of the thread's queue, so that Tab, Enter, Escape and accelerators work.
com::Hook HookDialogKeys();

// Asks a dialog to take the MSG in lParam as an accelerator; nonzero when it did.
inline constexpr UINT kTranslateAccelerator = WM_APP + 0x3FFF;

}  // namespace ui
