// The serial cables that sim/sandbox lays for a process, and a device's end of one.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "clib/com/handle.h"
#include "sim/api.h"

namespace sim {

enum class Cable { kController = 1, kSpectrograph = 2 };

// The device name under which the station opens its end.
SIM_API std::string HostEnd(Cable cable);

// Takes the cable away, as when an adapter is pulled; returns once it is gone. Plug lays it anew.
SIM_API void Unplug(Cable cable);
SIM_API void Plug(Cable cable);

// Hands what arrives at the far end of a cable to a function, on a thread of its own. Declare it
// as the last member of the device, so that the thread ends before the device's state goes.
class SIM_API DeviceEnd {
public:
    DeviceEnd(Cable cable, std::function<void(std::string_view bytes)> onBytes);
    ~DeviceEnd();

    // Any thread may write.
    void Write(std::string_view bytes);

    // Makes every later byte take the time that it needs at this rate; 0 sends at once.
    void Pace(int baud) { baud_ = baud; }

    // True once the cable that this end was opened on has gone.
    bool IsCutOff() const;

private:
    void Listen();
    void WriteNow(std::string_view bytes);

    std::function<void(std::string_view bytes)> onBytes_;
    com::Handle line_;
    std::atomic<int> baud_ = 0;
    std::atomic<bool> stopping_ = false;
    std::thread listener_;
};

}  // namespace sim
