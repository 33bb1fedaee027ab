#include "ooi/slot_binding.h"

#include <array>
#include <utility>

#include "ooi/library_copy.h"

namespace {

constexpr size_t kSlotCount = 16;

struct DriverSlot {
    SlotKey key;
    int references = 0;
    int loaded = 0;             // those of them that hold the library; at 0 it is not loaded
    std::recursive_mutex lock;  // held over the calls into the slot's library
};

std::array<DriverSlot, kSlotCount> g_DriverSlots;
bool staleCopiesDeleted = false;

// The slot that is in use under the key, or else the preferred one if it is free, or else the
// lowest free one.
std::optional<size_t> ChooseSlot(const SlotKey& key, std::optional<size_t> preferred) {
    std::optional<size_t> firstFree;
    for (size_t index = 0; index < kSlotCount; ++index) {
        const DriverSlot& slot = g_DriverSlots[index];
        if (slot.references > 0 && slot.key == key) return index;
        if (slot.references == 0 && !firstFree) firstFree = index;
    }
    if (preferred && g_DriverSlots.at(*preferred).references == 0) return preferred;
    return firstFree;
}

}  // namespace

SlotBinding::SlotBinding() {
    if (std::exchange(staleCopiesDeleted, true)) return;
    for (size_t slot = 0; slot < kSlotCount; ++slot) DeleteLibraryCopy(slot);
}

bool SlotBinding::Open(const SlotKey& key, std::optional<size_t> former) {
    const std::optional<size_t> chosen = ChooseSlot(key, former);
    if (!chosen) return false;
    g_DriverSlots[*chosen].key = key;
    ++g_DriverSlots[*chosen].references;
    slot_ = chosen;

    library_ = LoadLibraryCopy(*slot_);
    if (!library_) return false;
    loadedAnew_ = g_DriverSlots[*slot_].loaded++ == 0;
    entryPoints_ = FindEntryPoints(library_.get());
    if (!entryPoints_) Close();
    return IsLoaded();
}

void SlotBinding::Close() {
    if (!slot_) return;
    const auto lock = Lock();
    entryPoints_.reset();
    if (library_) --g_DriverSlots[*slot_].loaded;
    library_.reset();
    --g_DriverSlots[*slot_].references;
    slot_.reset();
}

std::unique_lock<std::recursive_mutex> SlotBinding::Lock() const {
    return std::unique_lock(g_DriverSlots[slot_.value()].lock);
}

const SlotKey& SlotBinding::Key() const {
    return g_DriverSlots[slot_.value()].key;
}
