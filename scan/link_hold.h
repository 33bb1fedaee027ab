#pragma once

#include "clib/com/call.h"
#include "idl/KorvexController.h"

// Keeps all other threads off the link, so that nothing falls between a command and its answer.
class LinkHold {
public:
    explicit LinkHold(const com::Ptr<IController>& link)
        : link_(link), handle_(com::Call(link, &IController::RequestLock)) {}
    LinkHold(const LinkHold&) = delete;
    LinkHold& operator=(const LinkHold&) = delete;
    ~LinkHold() { link_.Get()->ReleaseLock(handle_); }

private:
    com::Ptr<IController> link_;
    int handle_;
};
