#include "tools/histogram.h"

#include <algorithm>
#include <cmath>
#include <ranges>

#include "clib/com/call.h"
#include "clib/ini_helper.h"
#include "clib/number.h"
#include "tools/input_box.h"

namespace {

constexpr char kSection[] = "Math";
constexpr char kIntervalsKey[] = "HistogramIntervals";
constexpr int kDefaultIntervals = 100;
constexpr int kFewestIntervals = 2;

// What has no place on the scale counts in the first bin, such as every value of a flat spectrum.
size_t BinOf(double distance, double range, int intervals) {
    if (range == 0.0) return 0;
    const int bin = number::ToInt(distance * intervals / range).value_or(0);
    return static_cast<size_t>(std::clamp(bin, 0, intervals - 1));
}

}  // namespace

std::optional<int> AskForIntervalCount() {
    CIniHelper settings;
    const int stored = settings.GetInt(kSection, kIntervalsKey, kDefaultIntervals);
    const std::optional<double> entered =
        AskForNumber("Histogram\nNumber fo Y intervals:", text::Format("%d", stored));
    if (!entered) return std::nullopt;
    const int count = number::ToInt(*entered).value_or(0);
    settings.WriteInt(kSection, kIntervalsKey, count);
    return count;
}

CDoubleArray CountIntoBins(const com::Ptr<ISpectrum>& spectrum, int intervals) {
    if (intervals < kFewestIntervals) intervals = kDefaultIntervals;
    const double lowest = com::Call(spectrum, &ISpectrum::get_DataMin);
    const double range = com::Call(spectrum, &ISpectrum::get_DataMax) - lowest;
    const long channels = std::max(com::Call(spectrum, &ISpectrum::get_NumChannels), 0L);

    CDoubleArray bins;
    const std::span<double> counts = bins.Alloc(static_cast<size_t>(intervals));
    CDoubleArray data;
    data.FromNumberList(com::Call(spectrum, &ISpectrum::get_Data));
    // The list may hold more or fewer values than the spectrum has channels.
    for (const double value : data.Values() | std::views::take(channels)) {
        counts[BinOf(std::abs(value - lowest), range, intervals)] += 1.0;
    }
    return bins;
}
