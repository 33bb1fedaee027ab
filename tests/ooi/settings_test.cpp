// Serial, device type, strobe, channels and cooler, as the driver library sees them.
#include "tests/ooi/ooi_fixture.h"

namespace {

using testing::Contains;
using testing::Not;
using SettingsTest = test::OoiFixture;

TEST_F(SettingsTest, TheSpectrographMembersAnswerFixedValues) {
    const Control control = Create();
    Call(control, &IOOISpec::put_Grating, 2);
    Call(control, &IOOISpec::put_Wavelength, 500.0);
    EXPECT_EQ(Call(control, &IOOISpec::get_Grating), -1);
    EXPECT_EQ(Call(control, &IOOISpec::get_Wavelength), -1.0);
    EXPECT_EQ(Call(control, &IOOISpec::get_Dispersion), 0.0);
    EXPECT_EQ(Call(control, &IOOISpec::Init), 1);
    EXPECT_THAT(TakeDriverCalls(), IsEmpty());

    sim::Fail("SettingsStore.Create", REGDB_E_CLASSNOTREG);
    EXPECT_EQ(test::FailureOf([] { Create(); }), REGDB_E_CLASSNOTREG);
}

TEST_F(SettingsTest, TheDriversCurrentSpectrometerWins) {
    const Control control = Create();
    EXPECT_EQ(Call(control, &IOOISpec::get_USBSerial), "A");
    EXPECT_THAT(TakeDriverCalls(), ElementsAre("0.GetSerial()", "1.SetSerial(A)"));
    EXPECT_EQ(Call(control, &IOOISpec::get_USBSerial), "A");
    EXPECT_THAT(TakeDriverCalls(), ElementsAre("1.GetSerial()"));

    const Control other = Create("B");
    sim::AttachSpectrometers({Ramp("B", 0)});
    sim::StartJournal();
    Call(control, &IOOISpec::put_StrobeEnable, VARIANT_TRUE);
    EXPECT_THAT(TakeDriverCalls(),
                ElementsAre("1.GetSerial()", "2.SetSerial(B)", "2.StrobeEnable(1)"));
    EXPECT_EQ(Call(control, &IOOISpec::get_StrobeEnable), 1);
}

TEST_F(SettingsTest, AnUnterminatedSerialIsReadWithinItsBuffer) {
    sim::AttachSpectrometers({Ramp(std::string(300, 'x'), 0)});
    EXPECT_EQ(Call(Create(), &IOOISpec::get_USBSerial), std::string(260, 'x'));
}

TEST_F(SettingsTest, ARefusedSerialLeavesTheObjectWithItsSpectrometer) {
    const Control control = Create("B");
    Call(control, &IOOISpec::put_USBSerial, "b");
    EXPECT_EQ(Scan(control), 1);
    EXPECT_THAT(Recorded(), ElementsAre(ElementsAre(200.5, 201.5)));
    EXPECT_EQ(Call(control, &IOOISpec::get_USBSerial), "B");
}

TEST_F(SettingsTest, EachDeviceTypeSendsItsPairAndKeepsTheSpectrometer) {
    const Control control = Create("B");
    int type = 0;
    for (const std::string pair : {"512, 4", "0, 7", "1792, 14", "1536, 12", "1536, 16"}) {
        sim::StartJournal();
        Call(control, &IOOISpec::put_DeviceType, type);
        EXPECT_THAT(TakeDriverCalls(),
                    ElementsAre("1.SetSerial(B)", "1.GetSerial()", "1.SetSerial(B)",
                                "1.Config(" + pair + ", 0, 0)"));
        EXPECT_EQ(Call(control, &IOOISpec::get_DeviceType), type++);
    }
}

TEST_F(SettingsTest, TheDeviceTypeFollowsTheObjectIntoANewCopy) {
    const Control control = Create();
    Call(control, &IOOISpec::put_DeviceType, 2);
    sim::StartJournal();
    Call(control, &IOOISpec::put_USBSerial, "B");
    EXPECT_THAT(TakeDriverCalls(), ElementsAre("1.SetSerial(B)", "1.Config(1792, 14, 0, 0)"));
}

TEST_F(SettingsTest, WhatTheObjectSentToTheCoolerFollowsItIntoANewCopy) {
    const Control control = Create("A");
    Call(control, &IOOISpec::put_DeviceType, 3);
    Call(control, &IOOISpec::put_QE65000TECSetPoint, -10.0);
    sim::StartJournal();
    Call(control, &IOOISpec::put_USBSerial, "B");
    EXPECT_THAT(TakeDriverCalls(),
                ElementsAre("1.SetSerial(B)", "1.Config(1536, 12, 0, 0)", "1.SetTECSetPoint(-10)"));

    // A spectrometer of another type may have no cooler.
    Call(control, &IOOISpec::put_QE65000TECEnable, VARIANT_TRUE);
    sim::StartJournal();
    Call(control, &IOOISpec::put_DeviceType, 4);
    EXPECT_THAT(TakeDriverCalls(), ElementsAre("1.SetSerial(B)", "1.GetSerial()", "1.SetSerial(B)",
                                               "1.Config(1536, 16, 0, 0)"));
    Call(control, &IOOISpec::put_DeviceType, 3);
    EXPECT_THAT(TakeDriverCalls(), ElementsAre("1.SetSerial(B)", "1.GetSerial()", "1.SetSerial(B)",
                                               "1.Config(1536, 12, 0, 0)", "1.SetTECSetPoint(-10)",
                                               "1.SetTECEnable(1)"));
    EXPECT_EQ(Call(control, &IOOISpec::get_QE65000TECTemperature), -10.0);
}

TEST_F(SettingsTest, ADeviceTypeThatIsUnknownOrNotReachedIsNotStored) {
    const Control control = Create("B");
    const Control twin = Create("B");
    Call(control, &IOOISpec::put_DeviceType, 5);
    Call(control, &IOOISpec::put_DeviceType, -2);
    sim::Refuse("OOIDrv32_2.SetSerial");
    Call(control, &IOOISpec::put_DeviceType, 3);
    EXPECT_EQ(Call(control, &IOOISpec::get_DeviceType), -1);
    EXPECT_THAT(TakeDriverCalls(), Not(Contains(HasSubstr("Config"))));

    EXPECT_EQ(Call(control, &IOOISpec::get_USBSerial), "B");
    EXPECT_THAT(TakeDriverCalls(), ElementsAre("1.GetSerial()"));
}

TEST_F(SettingsTest, AnUnknownDeviceTypeLeavesAConfiguredCopyAlone) {
    const Control control = Create("B");
    Call(control, &IOOISpec::put_DeviceType, 2);
    Call(control, &IOOISpec::put_QE65000TECEnable, VARIANT_TRUE);
    Call(control, &IOOISpec::put_QE65000TECSetPoint, -10.0);
    sim::StartJournal();
    Call(control, &IOOISpec::put_DeviceType, 5);
    EXPECT_THAT(TakeDriverCalls(), ElementsAre("1.GetSerial()", "1.SetSerial(B)"));
    EXPECT_EQ(Call(control, &IOOISpec::get_DeviceType), 2);
    EXPECT_EQ(Call(control, &IOOISpec::get_QE65000TECTemperature), -10.0);
}

TEST_F(SettingsTest, CoolerAndStrobeStoreOnlyWhatWasSent) {
    const Control control = Create("A");
    EXPECT_EQ(Call(control, &IOOISpec::get_QE65000TECEnable), 1);
    sim::StartJournal();
    Call(control, &IOOISpec::put_QE65000TECSetPoint, -12.5);
    Call(control, &IOOISpec::put_QE65000TECEnable, VARIANT_TRUE);
    EXPECT_THAT(TakeDriverCalls(),
                ElementsAre("1.GetSerial()", "1.SetSerial(A)", "1.SetTECSetPoint(-12.5)",
                            "1.GetSerial()", "1.SetSerial(A)", "1.SetTECEnable(1)"));
    EXPECT_EQ(Call(control, &IOOISpec::get_QE65000TECTemperature), -12.5);
    Call(control, &IOOISpec::put_QE65000TECEnable, VARIANT_FALSE);

    sim::Refuse("OOIDrv32_1.SetSerial");
    sim::StartJournal();
    Call(control, &IOOISpec::put_QE65000TECSetPoint, 3.0);
    Call(control, &IOOISpec::put_QE65000TECEnable, VARIANT_TRUE);
    Call(control, &IOOISpec::put_StrobeEnable, VARIANT_TRUE);
    EXPECT_EQ(Call(control, &IOOISpec::get_QE65000TECTemperature), 0.0);
    EXPECT_THAT(TakeDriverCalls(), testing::Each(HasSubstr("Serial")));
    EXPECT_EQ(Call(control, &IOOISpec::get_QE65000TECSetPoint), -12.5);
    EXPECT_EQ(Call(control, &IOOISpec::get_QE65000TECEnable), 0);
    EXPECT_EQ(Call(control, &IOOISpec::get_StrobeEnable), 0);
}

TEST_F(SettingsTest, ThereAreFourChannels) {
    const Control control = Create();
    for (const long channel : {-1, 3, 4}) {
        Call(control, &IOOISpec::SetEnableChannel, channel, VARIANT_TRUE);
    }
    std::vector<int> enables;
    for (long channel = -1; channel <= 4; ++channel) {
        enables.push_back(Call(control, &IOOISpec::GetEnableChannel, channel));
    }
    EXPECT_THAT(enables, ElementsAre(0, 1, 0, 0, 1, 0));
}

}  // namespace
