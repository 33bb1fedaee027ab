#pragma once

#include <ole2.h>

#include "clib/com/error.h"

namespace com {

// Lets the current thread use COM. Declare it before any interface pointer of that thread.
class Apartment {
public:
    Apartment() { Check(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
    ~Apartment() { CoUninitialize(); }
};

}  // namespace com
