#include "tests/pid/pid_fixture.h"

namespace {

// The first control of each regulator's group, and the offsets within a group.
constexpr int kArray1 = 201, kArray2 = 208, kSpectro = 215;
enum Offset { kEnabled, kActual, kSet, kSampleTime, kQ0, kQ1, kQ2 };
enum ControlId { kReload = 222, kRefreshActual, kSetValues, kArray2Group, kFold, kExpertMode };

RECT Place(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

class PidControlTest : public PidFixture {
protected:
    void ExpectReload() {
        for (int pass = 0; pass < 2; ++pass) {
            ExpectQueries(Report(true, -10.5, -10.456, 50, 1, 2, 3),
                          Report(false, -20, 21, 60, 4, 5, 6),
                          Report(true, 30, 29.9, 70, 7, 8, 9e-7));
        }
    }

    // A new window reloads when it is made, and again when it is activated.
    test::Window Open() {
        ExpectReload();
        ExpectReload();
        Call(pid, &IZephPID::ShowPIDControl);
        return test::Window("PID Control");
    }

    std::string Group(int first) const {
        std::string shown = panel[first + kEnabled].IsChecked() ? "on" : "off";
        for (int offset = kActual; offset <= kQ2; ++offset) {
            shown += ' ' + panel[first + offset].Text();
        }
        return shown;
    }

    std::vector<int> DisabledControls() const {
        std::vector<int> ids;
        for (int id = kArray1; id <= kExpertMode; ++id) {
            if (!panel[id].IsEnabled()) ids.push_back(id);
        }
        return ids;
    }

    bool IsCompact() const {
        return Place(panel.Handle()).right == Place(panel[kArray2Group].Window()).left;
    }

    com::Ptr<IZephPID> pid = Connect();
    test::Window panel = Open();
};

TEST_F(PidControlTest, ShowsWhatTheBoxReportsAndKeepsItWhenNoReplyComes) {
    EXPECT_EQ(Group(kArray1), "on -10.46 -10.5 500 1 2 3");
    EXPECT_EQ(Group(kArray2), "off 21.00 -20 600 4 5 6");
    EXPECT_EQ(Group(kSpectro), "on 29.90 30 700 7 8 9e-07");

    const std::string other = Report(false, 1, 2, 3, 4, 5, 6);
    panel.Type(kArray1 + kSet, "typed");
    ExpectQueries(other, "", other);
    panel.Click(kRefreshActual);
    EXPECT_EQ(Group(kArray1), "on 2.00 typed 500 1 2 3");
    EXPECT_EQ(Group(kArray2), "off 21.00 -20 600 4 5 6");

    ExpectQueries(other, other, "");
    ExpectQueries(other, other, "");
    panel.Click(kReload);
    EXPECT_EQ(Group(kArray1), "off 2.00 1 30 4 5 6");
    EXPECT_EQ(Group(kSpectro), "on 2.00 30 700 7 8 9e-07");

    panel.Activate(false);
    ExpectReload();
    panel.Activate(true);
    EXPECT_EQ(Group(kArray1), "on -10.46 -10.5 500 1 2 3");
}

TEST_F(PidControlTest, StartsEveryWindowCompactAndWithoutTheExpertFields) {
    const std::vector expertFields{204, 205, 206, 207, 211, 212, 213, 214, 218, 219, 220, 221};
    for (int window = 0; window < 2; ++window) {
        EXPECT_TRUE(IsCompact());
        EXPECT_FALSE(panel[kExpertMode].IsChecked());
        EXPECT_EQ(DisabledControls(), expertFields);
        panel.Click(kFold);
        EXPECT_GT(Place(panel.Handle()).right, Place(panel[kArray2Group].Window()).right);
        EXPECT_EQ(panel[kFold].Text(), "PDA2 <<");
        panel.Click(kExpertMode);
        EXPECT_THAT(DisabledControls(), IsEmpty());
        if (window == 0) {
            panel.Close();
            panel = Open();
        }
    }
    panel.Click(kFold);
    EXPECT_TRUE(IsCompact());
    EXPECT_EQ(panel[kFold].Text(), "PDA2 >>");
    panel.Click(kExpertMode);
    EXPECT_EQ(DisabledControls(), expertFields);

    // With the panel goes the memory of the synchronisation.
    pid.Reset();
    EXPECT_FALSE(panel.Exists());
    Connect();
}

TEST_F(PidControlTest, AnEnabledBoxSendsItsOwnGroupOnly) {
    panel.Type(kArray2 + kSet, "-15.25");
    box.Expect({{"spic 6 4 5 6", "OK"}, {"strq 6 -15.25", "OK"}, {"spts 6 600", "OK"}});
    box.Expect({{"spon 6", "OK"}});
    ExpectReload();
    panel.Click(kArray2 + kEnabled);
    EXPECT_EQ(Group(kArray2), "off 21.00 -20 600 4 5 6");

    for (const auto& [group, command] : {std::pair(kArray1, "spof 5"), {kSpectro, "spof 7"}}) {
        box.Expect({{command, "OK"}});
        ExpectReload();
        panel.Click(group + kEnabled);
    }
    EXPECT_EQ(Stored("SpectroOn"), "False");
}

TEST_F(PidControlTest, SetValuesSendsWhatWasTypedAlsoAfterAnErrorMessage) {
    panel.Click(kExpertMode);
    panel.Type(kSpectro + kSampleTime, "1000000000");
    panel.Type(kSpectro + kQ1, "0.125");
    box.Expect({{"spic 5 1 2 3", "ERR"}});
    user.Expect({"Error setting PID values for Peltier1.", "KorvexPID", MB_ICONERROR});
    ExpectReload();  // the panel is active again
    box.Expect({{"spof 6", "OK"}, {"spic 7 7 0.125 9e-07", "OK"}, {"strq 7 30", "OK"}});
    box.Expect({{"spts 7 1000000000", "OK"}, {"spon 7", "OK"}});
    ExpectReload();
    panel.Click(kSetValues);
}

TEST_F(PidControlTest, SendsNothingWhileAnyFieldIsWrong) {
    const std::string range = "Please enter an integer between 0 and 1000000000.";
    const std::tuple<int, std::string, int, std::string> cases[] = {
        {kArray2 + kSampleTime, "1000000001", kSetValues, range},
        {kArray1 + kSampleTime, "-1", kSetValues, range},
        {kSpectro + kSet, "warm", kArray1 + kEnabled, "Please enter a number."},
        {kSpectro + kSet, "1,5", kSetValues, "Please enter a number."},
    };
    panel.Click(kExpertMode);
    for (const auto& [field, text, button, message] : cases) {
        panel.Type(field, text);
        user.Expect({message, "KorvexPID", MB_ICONEXCLAMATION});
        ExpectReload();  // the panel is active again
        panel.Click(button);
    }
}

}  // namespace
