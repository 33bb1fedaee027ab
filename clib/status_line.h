#pragma once

#include <string>

#include "clib/com/call.h"
#include "clib/com/create.h"
#include "idl/Outside.h"

// The outside status window. Texts are dropped when its class does not offer the interface.
class StatusLine {
public:
    void Show(const std::string& text) const {
        if (window_) com::Call(window_, &IStatusWindow::ShowText, text);
    }

private:
    com::Ptr<IStatusWindow> window_ = com::Create<StatusWindow, IStatusWindow>();
};
