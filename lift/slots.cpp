#include "lift/slots.h"

#include <algorithm>

#include "clib/text.h"

namespace {

constexpr char kCountKey[] = "Slots";

std::string NameKey(int slot) {
    return text::Format("Slot%dName", slot);
}

std::string PositionKey(int slot) {
    return text::Format("Slot%dPos", slot);
}

}  // namespace

int SlotCount(CIniHelper& settings) {
    // A slot appended to a negative count would get a number that no search reaches.
    return std::max(settings.GetInt(kCountKey, 0), 0);
}

std::string SlotName(CIniHelper& settings, int slot) {
    return settings.GetText(NameKey(slot), "");
}

int SlotPosition(CIniHelper& settings, int slot) {
    return settings.GetInt(PositionKey(slot), 0);
}

void WriteSlotCount(CIniHelper& settings, int count) {
    settings.WriteInt(kCountKey, count);
}

void WriteSlot(CIniHelper& settings, int slot, const std::string& name, int position) {
    settings.WriteString(NameKey(slot), name);
    settings.WriteInt(PositionKey(slot), position);
}
