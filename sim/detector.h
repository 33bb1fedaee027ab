#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <span>
#include <vector>

#include "sim/api.h"
#include "sim/box_unit.h"

namespace sim {

struct EmissionLine {
    double wavelength;  // nm
    double channel;     // where its peak lies while the shift is 0
    double brightness;  // counts per ms of exposure, at the peak
};

inline constexpr EmissionLine kMercuryLines[] = {
    {404.66, 85.0, 14.0}, {435.83, 241.0, 32.0}, {546.07, 792.0, 50.0},
    {576.96, 947.0, 9.0}, {579.07, 957.0, 10.0},
};

enum class FrameFault {
    kFlippedBit,   // in the payload
    kCut,          // the frame ends within its first channel
    kMissing,      // the detector moves on to the block, but none of it arrives
    kWrongSize,    // the size word announces one channel more
    kRequestLost,  // the detector stays where it was
};

// A block of channels as it goes over the wire.
SIM_API std::string FrameOf(std::span<const double> channels);

// The diode array in the controller box, looking at a mercury lamp. Its channels hold the sum of
// all scans: lines that grow with the exposure, on a dark level with a little noise.
class SIM_API Detector : public BoxUnit {
public:
    static constexpr double kDarkLevel = 500.0;    // counts per scan
    static constexpr double kFullScale = 65535.0;  // counts per scan

    std::optional<std::string> Answer(const BoxCommand& command) override;

    // The function gives the channels by which all lines lie higher. It is asked at the start of
    // every exposure, on the box's thread and with StateMutex held.
    void SetLineShift(std::function<double()> shift);

    // What the last exposure left in the channels, and so what a readout sends.
    std::vector<double> Channels() const;

    // Requests for a frame count from 0, from now on; those for a repeat count too.
    void Spoil(int request, FrameFault fault);

private:
    using Clock = std::chrono::steady_clock;

    std::optional<std::string> Configure(const BoxCommand& command);
    void Expose(int scans, double exposureTime);
    void Integrate(int percent, int scans);
    double Elapsed() const;
    bool IsScanning() const { return Elapsed() < duration_; }
    std::string Status() const;
    std::string Levels() const;
    std::string AnswerRequest(size_t firstChannel);

    int numChannels_ = 1024;
    int blockSize_ = 64;
    int exposureTime_ = 100;
    int integratorLimit_ = 65536;
    std::function<double()> shift_;
    std::minstd_rand noise_;

    Clock::time_point start_;
    double duration_ = 0.0;
    double reportedExposure_ = 0.0;
    int scans_ = 0;
    std::vector<double> channels_;

    size_t blockStart_ = 0;
    long long requests_ = 0;
    std::map<long long, FrameFault> faults_;
};

}  // namespace sim
