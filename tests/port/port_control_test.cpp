#include "idl/KorvexPort.h"
#include "sim/station.h"
#include "tests/support/fixture.h"

namespace {

constexpr int kFirstBox = 201;
constexpr int kBoxes = 16;

using Commands = std::vector<std::string>;

Commands ThenRefresh(Commands commands) {
    commands.insert(commands.end(), kBoxes, "XOPR");
    return commands;
}

// The simulated station names bit 4 "Xenon lamp on", 5 "Xenon lamp off" and 10 "Grating control".
class PortControlTest : public test::Fixture {
protected:
    test::Window Open(const com::Ptr<IZephPort>& port) {
        Call(port, &IZephPort::ShowPortControl);
        station.box.TakeCommands();
        return test::Window("Port Control");
    }

    static unsigned Checked(const test::Window& dialog) {
        unsigned word = 0;
        for (int bit = 0; bit < kBoxes; ++bit) word |= dialog[kFirstBox + bit].IsChecked() << bit;
        return word;
    }

    sim::SimulatedStation station;
};

TEST_F(PortControlTest, ShowsTheLogicalStatesUnderTheirNames) {
    test::WriteSettings("OutPort", {{"PortBit1Invert", "True"}});
    station.port.SetWord(0x18401);
    const auto port = com::Create<ZephPort, IZephPort>();
    test::Window dialog = Open(port);
    EXPECT_EQ(Checked(dialog), 0x8403u);
    EXPECT_EQ(dialog[kFirstBox + 1].Text(), "Shutter");
    EXPECT_EQ(dialog[kFirstBox + 15].Text(), "");
    for (int bit = 0; bit < kBoxes; ++bit) {
        EXPECT_EQ(dialog[kFirstBox + bit].IsEnabled(), bit != 10) << bit;
    }

    station.port.SetWord(0x0042);
    dialog.Activate(false);
    EXPECT_THAT(station.box.TakeCommands(), IsEmpty());
    dialog.Activate(true);
    EXPECT_EQ(station.box.TakeCommands(), ThenRefresh({}));
    EXPECT_EQ(Checked(dialog), 0x0040u);

    ShowWindow(dialog.Handle(), SW_HIDE);
    station.port.SetWord(0x0082);
    ShowWindow(dialog.Handle(), SW_SHOWNA);
    EXPECT_EQ(Checked(dialog), 0x0080u);

    dialog.Close();
    EXPECT_FALSE(dialog.Exists());
    test::WriteSettings("OutPort", {{"PortBit15Name", "Pump"}});
    EXPECT_EQ(Open(port)[kFirstBox + 15].Text(), "Pump");
}

TEST_F(PortControlTest, SwitchesTheClickedBitAndKeepsTheLampBitsOpposite) {
    station.port.SetWord(0x0020);
    const auto port = com::Create<ZephPort, IZephPort>();
    const test::Window dialog = Open(port);
    dialog.Click(kFirstBox + 15);
    EXPECT_THAT(station.box.TakeCommands(), ElementsAre("XOPR", "SPRT 8020"));
    dialog.Click(kFirstBox + 15);
    EXPECT_THAT(station.box.TakeCommands(), ElementsAre("XOPR", "SPRT 0020"));

    dialog.Click(kFirstBox + 4);
    EXPECT_EQ(station.box.TakeCommands(), ThenRefresh({"XOPR", "SPRT 0030", "XOPR", "SPRT 0010"}));
    EXPECT_EQ(Checked(dialog), 0x0010u);
    dialog.Click(kFirstBox + 5);
    EXPECT_EQ(Checked(dialog), 0x0020u);
    dialog.Click(kFirstBox + 5);
    EXPECT_EQ(Checked(dialog), 0x0010u);
}

TEST_F(PortControlTest, OutlivesItsObjectAndLetsTheSettingsBeReadAnewOnceItIsGone) {
    test::WriteSettings("OutPort", {{"PortBit5Name", "no second lamp bit"}});
    auto first = com::Create<ZephPort, IZephPort>();
    auto second = com::Create<ZephPort, IZephPort>();
    const test::Window dialog = Open(first);
    first.Reset();
    dialog.Click(kFirstBox + 4);
    EXPECT_THAT(station.box.TakeCommands(), ElementsAre("XOPR", "SPRT 0010"));

    second.Reset();
    EXPECT_FALSE(dialog.Exists());
    test::WriteSettings("OutPort", {{"PortBit0Ini", "True"}, {"PortBit0ON", "True"}});
    com::Create<ZephPort, IZephPort>();
    EXPECT_EQ(station.port.Word(), 0x0011u);
}

}  // namespace
