#pragma once

#include "clib/com/handle.h"

// Runs a progress window on a thread of its own, since a scan blocks the host's thread. The scan
// does not depend on it: a cancel or a failure ends only the window.
class ScanProgress {
public:
    // The duration is the expected one, in ms.
    explicit ScanProgress(int duration);
    ScanProgress(const ScanProgress&) = delete;
    ScanProgress& operator=(const ScanProgress&) = delete;
    // Returns when the thread has ended.
    ~ScanProgress();

    // Tells the thread to close the window, and does not wait for it.
    void Finish() const;

private:
    static DWORD WINAPI ScanProgressThread(void* progress);
    void RunWindow() const;
    bool FinishesWithin(DWORD milliseconds) const;

    const int duration_;
    const com::Handle finished_;
    com::Handle thread_;
};
