#include <gmock/gmock.h>

#include "clib/com/apartment.h"
#include "clib/text.h"
#include "sim/journal.h"

namespace {

// Tests that run side by side must not take each other's focus or answer each other's DDE calls.
void EnterOwnDesktop() {
    const std::string name = text::Format("test%lu-%lu", GetCurrentProcessId(), GetTickCount());
    SetThreadDesktop(CreateDesktopA(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr));
}

}  // namespace

int main(int argc, char** argv) {
    EnterOwnDesktop();
    testing::InitGoogleMock(&argc, argv);
    const com::Apartment apartment;
    sim::StartJournal();
    return RUN_ALL_TESTS();
}
