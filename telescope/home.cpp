#include "telescope/home.h"

#include <cstdint>
#include <numeric>

#include "clib/number.h"
#include "clib/ui/message_box.h"

namespace {

constexpr int kFirstAbsentCheckValue = 0x8000000;

int Origin(Axis axis) {
    return FakeHome[axis] ? HomeOffset[axis] : 0;
}

int Difference(int minuend, int subtrahend) {
    const std::optional<int> difference = number::ToInt(static_cast<double>(minuend) - subtrahend);
    if (!difference) com::Raise(DISP_E_OVERFLOW);
    return *difference;
}

}  // namespace

void ReadHome(CIniHelper& settings) {
    for (const Axis axis : kAxes)
        FakeHome[axis] = settings.GetBool(AxisKey(axis, "FakeHome"), false);
    for (const Axis axis : kAxes) HomeOffset[axis] = settings.GetInt(AxisKey(axis, "Home"), 0);
}

void WriteHomeOffsets(CIniHelper& settings) {
    for (const Axis axis : kAxes) settings.WriteInt(AxisKey(axis, "Home"), HomeOffset[axis]);
}

int FromRawPosition(Axis axis, int raw) {
    return Difference(raw, Origin(axis));
}

double ToRawPosition(Axis axis, int position) {
    return static_cast<double>(position) + Origin(axis);
}

bool ConfirmHomeOffsets(const PerAxis<int>& checkA, const PerAxis<int>& checkB) {
    if (ui::Ask(ui::MainWindow(), "Was the device moved since the last time you run the program?",
                "Telescope Home Check")) {
        for (const Axis axis : kAxes) {
            if (IsCheckValuePresent(checkA[axis])) HomeOffset[axis] = checkA[axis];
        }
        return false;
    }
    if (HasKeptPositions(checkA)) return true;

    // Every offset is worked out before any is assigned: an offset that does not fit ends the
    // check with all of them as they were read.
    PerAxis<int> offsets = HomeOffset;
    for (const Axis axis : kAxes) {
        if (IsCheckValuePresent(checkB[axis]))
            offsets[axis] = Difference(offsets[axis], checkB[axis]);
    }
    HomeOffset = offsets;
    ui::ShowHint(ui::MainWindow(),
                 "The current position will now be used as home position for the telescope.\n\n"
                 "You have to check your stored positions!",
                 "Telescope");
    return false;
}

bool IsCheckValuePresent(int value) {
    return value < kFirstAbsentCheckValue;
}

bool HasKeptPositions(const PerAxis<int>& checkA) {
    return std::accumulate(checkA.begin(), checkA.end(), std::uint32_t{0}) != 0;
}
