// The lift's slots as the settings hold them. They count from 1, and every helper handed in here
// has kLiftSection as its current section.
#pragma once

#include <string>

#include "clib/ini_helper.h"

inline constexpr char kLiftSection[] = "Lift";

int SlotCount(CIniHelper& settings);
std::string SlotName(CIniHelper& settings, int slot);
int SlotPosition(CIniHelper& settings, int slot);

void WriteSlotCount(CIniHelper& settings, int count);
void WriteSlot(CIniHelper& settings, int slot, const std::string& name, int position);
