#pragma once

#include <string>

#include "clib/com/call.h"
#include "clib/com/create.h"
#include "idl/Outside.h"

// The outside progress window of one recording.
class Progress {
public:
    void SetMinimum(long minimum) const {
        com::Call(window_, &IProgressWindow::put_Minimum, minimum);
    }
    void SetMaximum(long maximum) const {
        com::Call(window_, &IProgressWindow::put_Maximum, maximum);
    }
    void SetRange(long maximum) const {
        SetMinimum(0);
        SetMaximum(maximum);
    }
    void SetPosition(long position) const {
        com::Call(window_, &IProgressWindow::put_Position, position);
    }
    void SetStep(long step) const { com::Call(window_, &IProgressWindow::put_Step, step); }
    void Step() const { com::Call(window_, &IProgressWindow::StepIt); }
    void SetText(const std::string& text) const {
        com::Call(window_, &IProgressWindow::put_Text, text);
    }
    bool IsCancelled() const { return com::Call(window_, &IProgressWindow::get_Cancelled) != 0; }
    void Close() const { com::Call(window_, &IProgressWindow::Close); }

private:
    com::Ptr<IProgressWindow> window_ = com::Create<ProgressWindow, IProgressWindow>();
};
