#include "sim/bench/figure.h"

#include <algorithm>
#include <cstdio>

#include "clib/text.h"

namespace bench {

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::ranges::sort(values);
    return values.at(values.size() / 2);
}

bool Report(const std::string& what, double measured, double floor, const char* unit,
            double limit) {
    const bool reached = measured <= floor * limit;
    const double ratio = measured == floor ? 1.0 : measured / floor;
    std::puts(text::Format("%-44s %10.6g  floor %10.6g %-5s  ratio %.3f  limit %.2f  %s",
                           what.c_str(), measured, floor, unit, ratio, limit,
                           reached ? "ok" : "MISSED")
                  .c_str());
    return reached;
}

}  // namespace bench
