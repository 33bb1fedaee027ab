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

bool WriteSlotCount(CIniHelper& settings, int count) {
    return settings.WriteInt(kCountKey, count);
}

bool WriteSlot(CIniHelper& settings, int slot, const std::string& name, int position) {
    // The name comes last, so that it never leads to the position of another slot.
    return settings.WriteInt(PositionKey(slot), position) &&
           settings.WriteString(NameKey(slot), name);
}

bool RemoveSlot(CIniHelper& settings, int slot) {
    const int count = SlotCount(settings);
    for (; slot < count; ++slot) {
        const std::string nextName = text::Trim(SlotName(settings, slot + 1));
        if (!WriteSlot(settings, slot, nextName, SlotPosition(settings, slot + 1))) return false;
    }
    return WriteSlotCount(settings, count - 1);
}
