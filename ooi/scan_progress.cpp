#include "ooi/scan_progress.h"

#include "clib/com/apartment.h"
#include "clib/com/boundary.h"
#include "clib/com/call.h"
#include "clib/com/create.h"
#include "clib/scope_exit.h"
#include "clib/ui/pump.h"
#include "idl/Outside.h"

namespace {

constexpr int kStep = 100;  // ms

}  // namespace

ScanProgress::ScanProgress(int duration)
    : duration_(duration), finished_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    if (finished_) thread_.reset(CreateThread(nullptr, 0, ScanProgressThread, this, 0, nullptr));
}

ScanProgress::~ScanProgress() {
    if (!thread_) return;
    Finish();
    // The window may live in this thread's apartment, whose calls have to be served meanwhile.
    HANDLE thread = thread_.get();
    DWORD index = 0;
    CoWaitForMultipleHandles(0, INFINITE, 1, &thread, &index);
    WaitForSingleObject(thread, INFINITE);  // should COM have refused to wait
}

void ScanProgress::Finish() const {
    if (finished_) SetEvent(finished_.get());
}

DWORD WINAPI ScanProgress::ScanProgressThread(void* progress) {
    com::Guard([progress] {
        const com::Apartment apartment;
        static_cast<const ScanProgress*>(progress)->RunWindow();
    });
    return 0;
}

void ScanProgress::RunWindow() const {
    const auto window = com::Create<ProgressWindow, IProgressWindow>();
    const ScopeExit close([&] { com::Call(window, &IProgressWindow::Close); });
    com::Call(window, &IProgressWindow::put_Text, "Scanning...");
    com::Call(window, &IProgressWindow::put_Maximum, duration_);
    com::Call(window, &IProgressWindow::put_Minimum, 0);

    for (int position = 0; !FinishesWithin(0);) {
        com::Call(window, &IProgressWindow::put_Position, position);
        if (com::Call(window, &IProgressWindow::get_Cancelled) || FinishesWithin(kStep)) return;
        if (position <= duration_ - kStep) {
            position += kStep;
        } else {
            com::Call(window, &IProgressWindow::put_Text, "Waiting for aquisition finish...");
            position = 0;
        }
    }
}

// The window may belong to this thread, and then needs its messages to paint and to be cancelled.
bool ScanProgress::FinishesWithin(DWORD milliseconds) const {
    const HANDLE finished = finished_.get();
    const DWORD start = GetTickCount();
    for (DWORD passed = 0; passed <= milliseconds; passed = GetTickCount() - start) {
        const DWORD woken =
            MsgWaitForMultipleObjects(1, &finished, FALSE, milliseconds - passed, QS_ALLINPUT);
        if (woken != WAIT_OBJECT_0 + 1) return woken != WAIT_TIMEOUT;
        ui::PumpMessages();
    }
    return false;
}
