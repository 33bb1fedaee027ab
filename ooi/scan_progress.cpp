#include "ooi/scan_progress.h"

#include "clib/com/apartment.h"
#include "clib/com/boundary.h"
#include "clib/com/wait.h"
#include "clib/progress.h"
#include "clib/scope_exit.h"
#include "clib/ui/pump.h"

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
    com::Await(thread_);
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
    const Progress window;
    const ScopeExit close([&] { window.Close(); });
    window.SetText("Scanning...");
    window.SetMaximum(duration_);
    window.SetMinimum(0);

    for (int position = 0; !FinishesWithin(0);) {
        window.SetPosition(position);
        if (window.IsCancelled() || FinishesWithin(kStep)) return;
        if (position <= duration_ - kStep) {
            position += kStep;
        } else {
            window.SetText("Waiting for aquisition finish...");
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
