#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "clib/com/handle.h"
#include "ooi/driver_api.h"

// Users with equal keys share a slot, and with it one instance of the driver library.
struct SlotKey {
    std::string serial;  // empty for whichever spectrometer the driver picks
    int deviceType = 0;

    bool operator==(const SlotKey&) const = default;
};

// One user's hold on one of the sixteen slots of the process, and on that slot's library.
class SlotBinding {
public:
    // The first of a process clears away the copies that earlier processes have left.
    SlotBinding();
    SlotBinding(const SlotBinding&) = delete;
    SlotBinding& operator=(const SlotBinding&) = delete;
    ~SlotBinding() { Close(); }

    // Only while closed. The slot stays taken when its library does not load. A user that goes back
    // to a key takes its former slot again when nobody else holds that key, since that slot's copy
    // is known to load.
    bool Open(const SlotKey& key, std::optional<size_t> former = std::nullopt);
    void Close();

    bool IsLoaded() const { return entryPoints_.has_value(); }
    // Whether the last opening started the slot's library from scratch: nobody else had it loaded,
    // so it knows nothing of what its users had chosen. Otherwise it has kept their choices.
    bool LoadedAnew() const { return IsLoaded() && loadedAnew_; }
    // The slot whose copy this has loaded.
    std::optional<size_t> LoadedSlot() const { return IsLoaded() ? slot_ : std::nullopt; }

    // These three are for a loaded binding only. The holder of the lock may take it again.
    const EntryPoints& Driver() const { return entryPoints_.value(); }
    [[nodiscard]] std::unique_lock<std::recursive_mutex> Lock() const;
    const SlotKey& Key() const;

private:
    std::optional<size_t> slot_;
    com::Library library_;
    std::optional<EntryPoints> entryPoints_;
    bool loadedAnew_ = false;
};
