// The lift's slots as the settings hold them. They count from 1, and every helper handed in here
// has kLiftSection as its current section.
#pragma once

#include <string>

#include "clib/ini_helper.h"

inline constexpr char kLiftSection[] = "Lift";

int SlotCount(CIniHelper& settings);
std::string SlotName(CIniHelper& settings, int slot);
int SlotPosition(CIniHelper& settings, int slot);

// False when the store declines a write.
bool WriteSlotCount(CIniHelper& settings, int count);
bool WriteSlot(CIniHelper& settings, int slot, const std::string& name, int position);

// Moves the later slots up and lowers the count. False when a declined write ends that early; each
// of them is then still the first of its name, though not always under its old number.
bool RemoveSlot(CIniHelper& settings, int slot);
