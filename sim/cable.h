// The serial cables that sim/sandbox lays for a process, and a device's end of one.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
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

// Bytes that a device sends after a pause.
struct LateBytes {
    std::string bytes;
    std::chrono::milliseconds pause{};
};

// Hands what arrives at the far end of a cable to a function, on a thread of its own. Declare it
// as the last member of the device, so that the thread ends before the device's state goes.
class SIM_API DeviceEnd {
public:
    DeviceEnd(Cable cable, std::function<void(std::string_view bytes)> onBytes);
    ~DeviceEnd();

    // Any thread may write.
    void Write(std::string_view bytes);
    // Writes after a pause, whatever comes meanwhile, as a device busy with something else does.
    // Like such a device it answers in order: what is written while this waits, also another
    // late write, goes out behind it.
    void WriteLater(const LateBytes& late);
    // When the late write that waits, or else the last one, is or was due to go out.
    std::chrono::steady_clock::time_point LateDue() const { return lateDue_; }

    // Makes every later byte take the time that it needs at this rate; 0 sends at once.
    void Pace(int baud) { baud_ = baud; }

    // True once the cable that this end was opened on has gone.
    bool IsCutOff() const;

private:
    void Listen();
    void Send(std::string_view bytes);
    void WriteNow(std::string_view bytes);

    std::function<void(std::string_view bytes)> onBytes_;
    com::Handle line_;
    std::atomic<int> baud_ = 0;
    std::atomic<bool> stopping_ = false;
    std::thread listener_;
    std::mutex lateMutex_;
    std::condition_variable_any lateWake_;
    std::string late_;
    bool latePending_ = false;
    std::atomic<std::chrono::steady_clock::time_point> lateDue_{};
    std::jthread lateWriter_;  // ends after the listener, which may start it
};

}  // namespace sim
