#include "sim/detector.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "clib/number.h"
#include "clib/text.h"
#include "sim/stand_in.h"

namespace sim {
namespace {

constexpr int kMaxChannels = 16384;
constexpr double kLineWidth = 2.0;         // the standard deviation, in channels
constexpr unsigned kNoiseRange = 4;        // counts
constexpr double kIntegratorRate = 100.0;  // counts per ms
constexpr size_t kWordSize = 4;

double Brightness(double channel) {
    double sum = 0.0;
    for (const EmissionLine& line : kMercuryLines) {
        const double distance = (channel - line.channel) / kLineWidth;
        sum += line.brightness * std::exp(-distance * distance / 2.0);
    }
    return sum;
}

std::string Word(size_t value) {
    std::string bytes;
    for (const int shift : {24, 16, 8, 0}) bytes += static_cast<char>(value >> shift);
    return bytes;
}

std::string Spoilt(std::string frame, FrameFault fault) {
    switch (fault) {
        case FrameFault::kFlippedBit:
            frame[frame.size() / 2] ^= 1;
            return frame;
        case FrameFault::kCut:
            return frame.substr(0, kWordSize + 2);
        case FrameFault::kWrongSize:
            // The two words and the trailer are no part of the size.
            return frame.replace(0, kWordSize, Word(frame.size() - kWordSize - 1));
        default:
            return "";
    }
}

}  // namespace

std::string FrameOf(std::span<const double> channels) {
    std::string payload;
    for (const double value : channels) {
        payload += Word(static_cast<size_t>(number::ClampToInt(value)));
    }
    size_t checksum = 0;
    for (const char byte : payload) checksum += static_cast<unsigned char>(byte);
    return Word(payload.size()) + payload + Word(checksum) + '\r';
}

std::optional<std::string> Detector::Answer(const BoxCommand& command) {
    const std::string& word = command.word;
    const auto argument = [&](size_t index) { return number::LeadingInt(command.Argument(index)); };
    if (word == "scan") {
        Expose(argument(0), exposureTime_);
        return "";
    }
    if (word == "intg") {
        Integrate(argument(0), argument(1));
        return "";
    }
    if (word == "xstx") return Status();
    if (word == "xmax") return Levels();
    if (word == "xbin") return AnswerRequest(0);
    if (word == "xnxt") return AnswerRequest(blockStart_ + static_cast<size_t>(blockSize_));
    if (word == "xrep") return AnswerRequest(blockStart_);
    if (word == "xsta" && IsScanning()) return "State=Scan\rOK\r";
    // The box itself answers these two.
    if (word == "halt" || word == "stop") duration_ = std::min(duration_, Elapsed());
    return Configure(command);
}

void Detector::SetLineShift(std::function<double()> shift) {
    const std::lock_guard lock(StateMutex());
    shift_ = std::move(shift);
}

std::vector<double> Detector::Channels() const {
    const std::lock_guard lock(StateMutex());
    return channels_;
}

void Detector::Spoil(int request, FrameFault fault) {
    const std::lock_guard lock(StateMutex());
    faults_[requests_ + request] = fault;
}

std::optional<std::string> Detector::Configure(const BoxCommand& command) {
    const int value = number::LeadingInt(command.Argument(0));
    const auto set = [value](int& setting, int max) {
        if (value < 1 || value > max) return "?ARG\r";
        setting = value;
        return "OK\r";
    };
    if (command.word == "snch") return set(numChannels_, kMaxChannels);
    if (command.word == "sbbl") return set(blockSize_, kMaxChannels);
    if (command.word == "sxpo") return set(exposureTime_, INT_MAX);
    if (command.word == "slev") return set(integratorLimit_, INT_MAX);
    if (command.word == "smxp" || command.word == "sgai") return "OK\r";
    return std::nullopt;
}

void Detector::Expose(int scans, double exposureTime) {
    start_ = Clock::now();
    scans_ = std::max(scans, 1);
    duration_ = scans_ * exposureTime;
    reportedExposure_ = exposureTime;

    const double shift = shift_ ? shift_() : 0.0;
    channels_.clear();
    for (int channel = 0; channel < numChannels_; ++channel) {
        const double light = Brightness(channel - shift) * exposureTime;
        const double scan = std::min(kDarkLevel + noise_() % kNoiseRange + light, kFullScale);
        channels_.push_back(number::ClampToInt(scan * scans_));
    }
}

void Detector::Integrate(int percent, int scans) {
    Expose(scans, std::ceil(integratorLimit_ * (percent / 100.0) / kIntegratorRate));
    reportedExposure_ = duration_;
}

double Detector::Elapsed() const {
    return std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
}

std::string Detector::Status() const {
    const double integrated = std::min(Elapsed(), duration_ / std::max(scans_, 1));
    return text::Format("Status=%s;ActExpT=%d;ValidSc=%d;PDZch=%d;Intgr=%d\r",
                        IsScanning() ? "Scan" : "Idle", number::ClampToInt(reportedExposure_),
                        scans_, numChannels_, number::ClampToInt(integrated * kIntegratorRate));
}

std::string Detector::Levels() const {
    if (channels_.empty()) return "Max=0;Mean=0\r";
    const double sum = std::accumulate(channels_.begin(), channels_.end(), 0.0);
    return text::Format("Max=%.0f;Mean=%.2f\r", std::ranges::max(channels_),
                        sum / static_cast<double>(channels_.size()));
}

std::string Detector::AnswerRequest(size_t firstChannel) {
    const auto fault = faults_.extract(requests_++);
    const bool lost = fault && fault.mapped() == FrameFault::kRequestLost;
    if (lost || firstChannel >= channels_.size()) return "";

    blockStart_ = firstChannel;
    const auto rest = std::span(channels_).subspan(firstChannel);
    const std::string frame =
        FrameOf(rest.first(std::min(rest.size(), static_cast<size_t>(blockSize_))));
    return fault ? Spoilt(frame, fault.mapped()) : frame;
}

}  // namespace sim
