#include "clib/module_dir.h"
#include "ooi/resource.h"
#include "tests/ooi/ooi_fixture.h"

namespace {

class DialogTest : public test::OoiFixture {
protected:
    test::Window Show() const {
        Call(control, &IOOISpec::ShowSpectrograph);
        return test::Window("OOI Spectrgrah Control");
    }

    Control control = Create();
};

TEST_F(DialogTest, ScanStoresTheFieldsAndRecordsIntoTheActiveSpectrum) {
    test::Window dialog = Show();
    EXPECT_EQ(dialog[IDC_NUM_SCANS].Text(), "1");
    EXPECT_EQ(dialog[IDC_EXPOSURE].Text(), "1000");

    // The scan record holds both in 16 bits.
    for (const auto& [field, text] : {std::pair{IDC_NUM_SCANS, "65536"},
                                      {IDC_NUM_SCANS, "0"},
                                      {IDC_EXPOSURE, "65536"},
                                      {IDC_EXPOSURE, "0"}}) {
        dialog.Type(IDC_NUM_SCANS, "2");
        dialog.Type(IDC_EXPOSURE, "40");
        dialog.Type(field, text);
        user.Expect(
            {"Please enter an integer between 1 and 65535.", "KorvexOOI", MB_ICONEXCLAMATION});
        dialog.Click(IDC_SCAN);
    }
    EXPECT_FALSE(sim::ReadSetting("SCAN", "NumScans"));
    EXPECT_THAT(sim::Calls("OOIDrv32_1.DoScan"), IsEmpty());

    dialog.Type(IDC_EXPOSURE, "40");
    dialog.Click(IDC_SCAN);
    EXPECT_THAT(Recorded(), ElementsAre(ElementsAre(201.0, 203.0)));

    Call(workspace, &ISpectraWorkspace::put_ActiveSpectrum, nullptr);
    dialog.Type(IDC_EXPOSURE, "60");
    dialog.Click(IDC_SCAN);
    EXPECT_THAT(sim::Calls("OOIDrv32_1.DoScan"), ElementsAre("(40, 2, 1000)"));
    EXPECT_EQ(sim::ReadSetting("SCAN", "ExpTime"), "60");
    EXPECT_EQ(sim::ReadSetting("SCAN", "NumScans"), "2");

    dialog.Close();
    EXPECT_FALSE(dialog.Exists());
    test::WriteSettings("SCAN", {{"ExpTime", "75.9"}});
    dialog = Show();
    EXPECT_EQ(dialog[IDC_NUM_SCANS].Text(), "2");
    EXPECT_EQ(dialog[IDC_EXPOSURE].Text(), "75");
}

TEST_F(DialogTest, ChoosesASpectrometerAndAStrobeOfItsOwn) {
    const test::Window dialog = Show();
    EXPECT_THAT(dialog.Entries(IDC_SERIAL), ElementsAre("A", "B"));
    EXPECT_EQ(dialog[IDC_SERIAL].Text(), "A");

    dialog.Click(IDC_STROBE);
    EXPECT_EQ(TakeDriverCalls().back(), "1.StrobeEnable(1)");
    dialog.Choose(IDC_SERIAL, "B");
    EXPECT_THAT(TakeDriverCalls(), ElementsAre("1.SetSerial(B)", "1.GetSerial()", "1.SetSerial(B)",
                                               "1.StrobeEnable(1)"));
    dialog.Click(IDC_SCAN);
    EXPECT_THAT(Recorded(), ElementsAre(ElementsAre(200.5, 201.5)));
    EXPECT_EQ(Call(control, &IOOISpec::get_USBSerial), "A");
    EXPECT_EQ(Call(control, &IOOISpec::get_StrobeEnable), 0);
}

TEST_F(DialogTest, TheStrobeBoxShowsTheStrobeOfTheDialogsDriver) {
    test::Window dialog = Show();
    EXPECT_FALSE(dialog[IDC_STROBE].IsChecked());
    dialog.Click(IDC_STROBE);
    dialog.Close();
    dialog = Show();
    EXPECT_TRUE(dialog[IDC_STROBE].IsChecked());

    dialog.Click(IDC_STROBE);
    dialog.Close();
    Call(control, &IOOISpec::put_StrobeEnable, VARIANT_TRUE);
    dialog = Show();
    EXPECT_FALSE(dialog[IDC_STROBE].IsChecked());
    sim::StartJournal();
    dialog.Click(IDC_SCAN);
    EXPECT_THAT(sim::Calls("OOIDrv32_1.StrobeEnable"), ElementsAre("(0)"));
}

TEST_F(DialogTest, TheStrobeBoxStaysAsTheDriverIsWhenTheStrobeCannotBeSwitched) {
    // The dialog's driver then finds no copy that it could share or load.
    Call(control, &IOOISpec::put_USBSerial, "B");
    ASSERT_TRUE(DeleteFileA((GetModuleDir() + "OOIDrv32.dll").c_str()));
    const test::Window dialog = Show();
    dialog.Click(IDC_STROBE);
    EXPECT_FALSE(dialog[IDC_STROBE].IsChecked());
}

TEST_F(DialogTest, FollowsWhatIsAttached) {
    const test::Window dialog = Show();
    sim::AttachSpectrometers({Ramp("B", 0), Ramp(std::string(40, 'x'), 0), Ramp("C", 0)});
    dialog.Activate(false);
    EXPECT_EQ(dialog[IDC_SERIAL].Text(), "A");
    dialog.Activate(true);
    EXPECT_EQ(dialog[IDC_SERIAL].Text(), "B");

    dialog[IDC_SERIAL].Send(CB_SHOWDROPDOWN, TRUE);
    EXPECT_THAT(dialog.Entries(IDC_SERIAL), ElementsAre("B", std::string(32, 'x'), "C"));
    EXPECT_EQ(dialog[IDC_SERIAL].Text(), "B");
}

}  // namespace
