#include "telescope/resource.h"
#include "tests/telescope/rig.h"

namespace {

class ConfigDialogTest : public test::TelescopeRig {
protected:
    void Configure(const std::function<void(const test::Window&)>& action) {
        user.ExpectDialog("Telescope Optimize Configuration", action);
        Call(com::Create<ZephOptimize, IZephOptimize>(), &IZephOptimize::ShowConfig);
    }

    static void ExpectStrategy(const test::Window& dialog, bool radial) {
        EXPECT_EQ(dialog[IDC_RADIAL].IsChecked(), radial);
        EXPECT_EQ(dialog[IDC_LINEAR].IsChecked(), !radial);
        for (const int id : {206, 207, 208, 216, 217}) EXPECT_EQ(dialog[id].IsEnabled(), radial);
        for (const int id : {209, 210, 211, 213, 214, 215})
            EXPECT_NE(dialog[id].IsEnabled(), radial);
    }

    static std::string Globals() {
        return Stored("SignalOptimize", {"ExposureTime", "MinLevel", "Threshold"});
    }
    static std::string Radial() {
        return Stored("SignalOptimize", {"RadialMaxTestCircles", "RadiusStep", "RadialSlices",
                                         "RadialXStepper", "RadialYStepper"});
    }
    static std::string Linear() {
        return Stored("SignalOptimize", {"NumSteppers", "Stepper1", "Stepper1Steps", "Stepper2",
                                         "Stepper2Steps", "Stepper3"});
    }
};

TEST_F(ConfigDialogTest, OKAloneKeepsWhatIsInForce) {
    test::WriteSettings("SignalOptimize", {{"Threshold", "0.29"}});
    Configure([](const test::Window& dialog) {
        ExpectStrategy(dialog, true);
        EXPECT_THAT(dialog.Entries(IDC_STEPPER_3), ElementsAre("Teles_focus2", "Teles_horizontal",
                                                               "Teles_vertical", "Teles_focus"));
        EXPECT_EQ(dialog[IDC_INCREASE].Text(), "29");
        dialog.Click(IDOK);
    });
    EXPECT_EQ(Globals(), "100 1000 2.900000e-01");
    EXPECT_EQ(Radial(), "1 3 8 Teles_horizontal Teles_vertical");
    EXPECT_EQ(Linear(), "0 - - - - -");
}

TEST_F(ConfigDialogTest, WritesOnlyTheChosenStrategyAndClosesUpUnusedRows) {
    test::WriteSettings("SignalOptimize", {{"NumSteppers", "4"},
                                           {"Stepper1", "Teles_focus"},
                                           {"Stepper2", ""},
                                           {"Stepper3", "teles_v"},
                                           {"Stepper3Steps", "7"}});
    Configure([](const test::Window& dialog) {
        ExpectStrategy(dialog, false);
        EXPECT_EQ(dialog.Combo(IDC_STEPPER_2).Selection(), -1);
        dialog.Type(IDC_STEPS_2, "0");
        dialog.Type(IDC_EXPOSURE_TIME, "60");
        dialog.Type(IDC_MIN_LEVEL, "0");
        dialog.Type(IDC_INCREASE, "150");
        dialog.Click(IDOK);
    });
    EXPECT_EQ(Globals(), "60 0 1.500000e+00");
    EXPECT_EQ(Radial(), "- - - - -");
    EXPECT_EQ(Linear(), "2 Teles_focus 5 Teles_vertical 7 teles_v");

    Configure([](const test::Window& dialog) {
        dialog.Type(IDC_STEPS_1, "9");
        dialog.Click(IDC_RADIAL);
        ExpectStrategy(dialog, true);
        dialog.Type(IDC_CIRCLES, "2");
        dialog.Type(IDC_RADIUS_STEP, "4");
        dialog.Type(IDC_SLICES, "6");
        dialog.Choose(IDC_Y_STEPPER, "Teles_focus");
        dialog.Click(IDOK);
    });
    EXPECT_EQ(Radial(), "2 4 6 Teles_horizontal Teles_focus");
    EXPECT_EQ(Linear(), "0 Teles_focus 5 Teles_vertical 7 teles_v");
}

TEST_F(ConfigDialogTest, WritesNothingWhileAFieldIsOutOfRangeEvenADisabledOne) {
    Configure([&](const test::Window& dialog) {
        dialog.Click(IDC_LINEAR);
        ExpectStrategy(dialog, false);
        for (const auto& [id, least] : {std::pair{205, 60},
                                        {204, 0},
                                        {208, 1},
                                        {207, 1},
                                        {206, 1},
                                        {209, 0},
                                        {210, 0},
                                        {211, 0},
                                        {212, 0}}) {
            dialog[id].SetText(std::to_string(least - 1));
            user.Expect({text::Format("Please enter an integer between %d and 1000000000.", least),
                         "KorvexTelescope", MB_ICONEXCLAMATION});
            dialog.Click(IDOK);
            dialog[id].SetText(std::to_string(least));
        }
        dialog.Click(IDCANCEL);
    });
    EXPECT_THAT(sim::Calls("SettingsStore.WriteValue"), IsEmpty());
}

}  // namespace
