#pragma once

#include "idl/KorvexPort.h"
#include "idl/KorvexTelescope.h"
#include "sim/steppers.h"
#include "tests/support/broken_class.h"
#include "tests/support/fixture.h"

namespace test {

using Triple = std::array<long, 3>;

// The three motors of a telescope, 2 to 4. The port is left out, which saves the link's start-up.
class TelescopeRig : public Fixture {
protected:
    TelescopeRig() {
        WriteSettings("Steppers", {{"NSteppers", "4"},
                                   {"Name1", "Teles_focus2"},
                                   {"Name2", "Teles_horizontal"},
                                   {"Name3", "Teles_vertical"},
                                   {"Name4", "Teles_focus"}});
        WriteSettings("Telescope", {{"AzimuthStepper", "Teles_horizontal"},
                                    {"ElevationStepper", "Teles_vertical"},
                                    {"FocusStepper", "Teles_focus"}});
        noPort.emplace(__uuidof(ZephPort), E_NOINTERFACE);
        sim::StartJournal();
    }

    static com::Ptr<ITelescope> MakeTelescope() { return com::Create<Telescope, ITelescope>(); }

    // The check values that are given by default let the home check pass without a question.
    static void Place(Triple raw, Triple checkA = {1, 1, 1}, Triple checkB = {1, 1, 1}) {
        for (int axis = 0; axis < 3; ++axis) {
            sim::SetMotor(
                axis + 2,
                {.position = raw[axis], .checkValueA = checkA[axis], .checkValueB = checkB[axis]});
        }
    }
    static Triple Raw() {
        return {sim::GetMotor(2).position, sim::GetMotor(3).position, sim::GetMotor(4).position};
    }

    // The values of several keys, joined by blanks; "-" for an absent one.
    static std::string Stored(const std::string& section, const std::vector<std::string>& keys) {
        std::string values;
        for (const auto& key : keys) values += " " + sim::ReadSetting(section, key).value_or("-");
        return values.substr(1);
    }
    static std::string StoredPosition(int number) {
        const std::string n = std::to_string(number);
        return Stored("Telescope", {"Location" + n, "Azimuth" + n, "Elevation" + n, "Focus" + n});
    }
    static std::string StoredHome() {
        return Stored("Telescope", {"AzimuthHome", "ElevationHome", "FocusHome"});
    }

    static std::vector<std::string> Moves() { return sim::Calls("StepperServer.MoveAbsolute"); }
    static std::vector<std::string> Texts() { return sim::Calls("StatusWindow.ShowText"); }

    std::optional<BrokenClass> noPort;
};

}  // namespace test
