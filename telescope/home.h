// What the process knows about the telescope's home. All Telescope objects share it.
#pragma once

#include "clib/ini_helper.h"
#include "telescope/axes.h"

// An axis with a fake home counts from a stored raw position instead of its mechanical reference.
inline PerAxis<bool> FakeHome{true, false, false};
inline PerAxis<int> HomeOffset{};

inline bool HomeChecked = false;
inline bool Homed = false;

// The helper's current section is the telescope's.
void ReadHome(CIniHelper& settings);
void WriteHomeOffsets(CIniHelper& settings);

// Between the positions that callers see and the stepper's own. The first raises when the result
// does not fit; the second gives a target for Steppers::MoveTo.
int FromRawPosition(Axis axis, int raw);
double ToRawPosition(Axis axis, int position);

// Asks the operator whether the device was moved, and corrects the offsets from the stepper
// server's check values. True when they hold as they are.
bool ConfirmHomeOffsets(const PerAxis<int>& checkA, const PerAxis<int>& checkB);

bool IsCheckValuePresent(int value);

// Whether the server has kept positions at all: the 32-bit sum of the values is not 0.
bool HasKeptPositions(const PerAxis<int>& checkA);
