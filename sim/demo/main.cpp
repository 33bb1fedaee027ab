// A small host that runs the registered controls on the simulated station.
//
//   demo --record FILE                      records a spectrum and saves its channels as CSV
//   demo CONTROL                            opens that control's dialog
//   demo --pose FILE CONTROL [BUTTON...]    holds the dialog still for a picture
#include <cstdio>
#include <span>

#include "clib/com/apartment.h"
#include "clib/number.h"
#include "sim/demo/dialogs.h"
#include "sim/demo/measurement.h"
#include "sim/demo/report.h"
#include "sim/station.h"

namespace {

bool Record(const char* csvFile) {
    const com::Ptr<ISpectrum> spectrum = demo::Measure();
    if (!spectrum) {
        std::puts("Failed: no spectrum was recorded");
        return false;
    }
    demo::PrintMetadata(spectrum);
    const bool saved = demo::WriteCsv(spectrum, csvFile);
    std::printf("%s %s\n", saved ? "Saved the channels in" : "Failed: cannot write", csvFile);
    return saved;
}

bool Run(std::span<char*> arguments) {
    const com::Apartment apartment;
    const sim::SimulatedStation station;

    if (arguments.size() == 2 && arguments[0] == std::string_view("--record")) {
        return Record(arguments[1]);
    }
    demo::Pose pose;
    if (arguments.size() >= 3 && arguments[0] == std::string_view("--pose")) {
        pose.signalFile = arguments[1];
        arguments = arguments.subspan(2);
        for (const char* id : arguments.subspan(1)) pose.buttons.push_back(number::LeadingInt(id));
    }
    return demo::ShowDialog(arguments.empty() ? "" : arguments[0], pose);
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    try {
        return Run({argv + 1, argv + argc}) ? 0 : 1;
    } catch (...) {
        std::printf("Failed: %s\n", com::Describe(com::CurrentErrorCode()).c_str());
        return 1;
    }
}
