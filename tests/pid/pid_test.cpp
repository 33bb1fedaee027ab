#include <cmath>
#include <vector>

#include "pid/regulator.h"
#include "tests/pid/pid_fixture.h"
#include "tests/support/broken_class.h"
#include "tests/support/line_noise.h"

namespace {

// The fields of one report, as the link hands it on: lines joined by line feeds.
constexpr std::string_view kFields[] = {"ADC ch= 13",  "set   = -10.5", "act   = 4.25",
                                        "q0    = 1.5", "q1    = 2e-1",  "q2    = 0.75",
                                        "TSamp = 12"};
constexpr size_t kTagSize = 7;

std::string ReportOf(const std::vector<std::string>& fields, std::string_view separator = "\n") {
    std::string report = "Stat  = Enabled";
    for (const std::string& field : fields) report += std::string(separator) + field;
    return report + std::string(separator) + "OK";
}

std::vector<std::string> Fields() {
    return {std::begin(kFields), std::end(kFields)};
}

TEST(RegulatorStateTest, IsReadFromTheExactTags) {
    const RegulatorState full{13, 4.25, {true, -10.5, 120, 1.5, 0.2, 0.75}};
    RegulatorState off = full;
    off.values.on = false;
    const auto with = [](size_t index, std::string field) {
        std::vector<std::string> fields = Fields();
        fields[index] = std::move(field);
        return fields;
    };
    const auto withState = [&](const std::string& state) {
        std::string report = ReportOf(Fields());
        return state + report.substr(report.find('\n'));
    };
    const std::pair<std::string, std::optional<RegulatorState>> cases[] = {
        {ReportOf(Fields()), full},
        {ReportOf(Fields(), "\r"), full},
        {ReportOf(with(0, "ADC ch=13.9")), full},
        {ReportOf(with(6, "TSamp =\t+12.7 ")), full},
        {ReportOf(with(1, "set   =-1.05e1")), full},
        {ReportOf(with(1, "set   = -10.5 degC")), full},
        {ReportOf(with(6, "TSamp = 12 (x 10 ms)")), full},
        {ReportOf(Fields()) + "\n\nq0    = 9", full},
        {withState("Stat  = Disabled"), off},
        // Only "Enabled" means on; any other word, in other letters or in another case, is off.
        {withState("Stat  = enabled"), off},
        {withState("Stat  = Off"), off},
        {withState("Stat  =\tEnabled "), full},
        {ReportOf(Fields()).substr(std::string_view("Stat  = Enabled\n").size()), off},
        {"", std::nullopt},
        {"Stat  = Enabled\nOK", RegulatorState{.values{.on = true}}},
        {"OK", RegulatorState{}},
        {ReportOf(with(0, "ADC ch=-1e99")), std::nullopt},
        {ReportOf(with(0, "ADC ch=2147483648")), std::nullopt},
        {ReportOf(with(6, "TSamp = 2000000000")), std::nullopt},
        {ReportOf(with(6, "TSamp = 214748365")), std::nullopt},
    };
    for (const auto& [reply, state] : cases) EXPECT_EQ(ParseRegulatorState(reply), state) << reply;
}

// A value that the box leaves out is 0, and the others are read as they stand.
TEST(RegulatorStateTest, TakesAMissingValueForZero) {
    for (size_t index = 0; index < std::size(kFields); ++index) {
        std::vector<std::string> fields = Fields();
        fields.erase(fields.begin() + static_cast<ptrdiff_t>(index));
        std::vector<std::string> zero = Fields();
        zero[index] = std::string(kFields[index].substr(0, kTagSize)) + " 0";
        EXPECT_EQ(ParseRegulatorState(ReportOf(fields)), ParseRegulatorState(ReportOf(zero)))
            << "without " << kFields[index];
        EXPECT_TRUE(ParseRegulatorState(ReportOf(fields))) << "without " << kFields[index];
    }
}

// A stray byte before, inside or right after a number, a tag that lost a byte, or a line that is
// none of the box's: read up to the damage, each would give a figure that the box did not report.
TEST(RegulatorStateTest, IsNoneWhenAnyLineIsDamaged) {
    for (size_t index = 0; index < std::size(kFields); ++index) {
        const std::string field(kFields[index]);
        const std::string tag = field.substr(0, kTagSize);
        const size_t number = field.find_first_not_of(' ', kTagSize);
        std::vector<std::string> damaged = {tag,
                                            tag + " ",
                                            tag.substr(1) + field.substr(kTagSize),
                                            tag.substr(0, kTagSize - 1) + field.substr(kTagSize),
                                            field + " 5",
                                            field + " \xff"};
        for (const char stray : {'\0', '\x01', 'q', '#', '\xff'}) {
            for (const size_t at : {number, number + 1, field.size()}) {
                damaged.push_back(std::string(field).insert(at, 1, stray));
            }
        }
        for (const std::string& wrong : damaged) {
            std::vector<std::string> fields = Fields();
            fields[index] = wrong;
            EXPECT_EQ(ParseRegulatorState(ReportOf(fields)), std::nullopt)
                << testing::PrintToString(wrong);
        }
    }
    // A damaged status would read as "off" where the box said "on".
    for (const char* state : {"Stat  = Enab1ed", "Stat  = Enabled.", "Stat = Enabled",
                              "stat  = enabled", "Stat   = Enabled",
                              "Stat  = En\xff"
                              "bled",
                              "Stat  = Enab led", "Stat  =", "Stat  = \0", "x Stat  = Enabled"}) {
        std::string report = ReportOf(Fields());
        report.replace(0, report.find('\n'), state);
        EXPECT_EQ(ParseRegulatorState(report), std::nullopt) << testing::PrintToString(state);
    }
    for (const char* line : {"ERR", "q3    = 1", "Mode  = 2", "#", "O K"}) {
        std::vector<std::string> fields = Fields();
        fields.insert(fields.begin() + 3, line);
        EXPECT_EQ(ParseRegulatorState(ReportOf(fields)), std::nullopt) << line;
    }
}

class PidTest : public PidFixture {
protected:
    static void StoreOn(const std::string& name) {
        test::WriteSettings(kSection, {{name + "On", "True"},
                                       {name + "Set", "-10.5"},
                                       {name + "Samp", "500"},
                                       {name + "P", "1"},
                                       {name + "I", "2"},
                                       {name + "D", "3"}});
    }

    void ExpectPush(const std::string& loop) {
        box.Expect({{"spic " + loop + " 1 2 3", "OK"},
                    {"strq " + loop + " -10.5", "OK"},
                    {"spts " + loop + " 500", "OK"},
                    {"spon " + loop, "OK"}});
    }
};

TEST_F(PidTest, PushesTheSettingsOnceAndOnlyWhereTheBoxDoesNotReportThem) {
    StoreOn("Peltier1");
    StoreOn("Peltier2");
    box.Expect({{"xpid 5", Report(true, -10.5, 4, 50, 1, 2, 3)}, {"xpid 6", ""}});
    ExpectPush("6");
    box.Expect({{"xpid 7", Report(true, 0, 4, 0, 0, 0, 0)}, {"spof 7", "OK"}});
    com::Create<ZephPID, IZephPID>();
    box.Verify();
    com::Create<ZephPID, IZephPID>();
}

// Only the first object of a process synchronises, so each round runs in a process of its own.
class PushTest : public PidTest, public testing::WithParamInterface<int> {};

TEST_P(PushTest, PushesForADifferenceInAnySingleValue) {
    for (const char* name : {"Peltier1", "Peltier2", "Spectro"}) StoreOn(name);
    const std::string reports[][kRegulators] = {
        {Report(false, -10.5, 4, 50, 1, 2, 3), Report(true, -10.5001, 4, 50, 1, 2, 3),
         Report(true, -10.5, 4, 500, 1, 2, 3)},
        {Report(true, -10.5, 4, 50, 0, 2, 3), Report(true, -10.5, 4, 50, 1, 0, 3),
         Report(true, -10.5, 4, 50, 1, 2, 0)},
    };
    const auto& round = reports[GetParam()];
    for (int index = 0; index < kRegulators; ++index) {
        const std::string loop = std::to_string(5 + index);
        box.Expect({{"xpid " + loop, round[index]}});
        ExpectPush(loop);
    }
    com::Create<ZephPID, IZephPID>();
}

INSTANTIATE_TEST_SUITE_P(Rounds, PushTest, testing::Values(0, 1));

TEST_F(PidTest, StoresAndSendsWhatIsSet) {
    const auto pid = Connect();
    sim::StartJournal();
    box.Expect({{"spic 6 1.23457 2.5e-07 0", "OK"},
                {"strq 6 -10.5", "Value OK."},
                {"spts 6 500", "OK"},
                {"spon 6", "ERR"}});
    Call(pid, &IZephPID::SetPID, 1, -1, -10.5, 500, 1.2345678, 2.5e-7, 0.0);
    box.Expect({{"spof 5", "ERR"}, {"spon 7", "OK"}, {"spof 7", "OK"}});
    Call(pid, &IZephPID::SetPID, 0, 0, 1.0, 2, 3.0, 4.0, 5.0);
    Call(pid, &IZephPID::PIDOn, 2, 2);
    Call(pid, &IZephPID::PIDOn, 2, 0);
    for (const int index : {-1, 3}) {
        Call(pid, &IZephPID::PIDOn, index, 1);
        Call(pid, &IZephPID::SetPID, index, 1, 1.0, 2, 3.0, 4.0, 5.0);
    }
    EXPECT_THAT(sim::Calls("SettingsStore.WriteValue"),
                ElementsAre("(Peltier2P, 1.234568e+00)", "(Peltier2I, 2.500000e-07)",
                            "(Peltier2D, 0.000000e+00)", "(Peltier2Set, -1.050000e+01)",
                            "(Peltier2Samp, 500)", "(Peltier2On, True)", "(Peltier1On, False)",
                            "(SpectroOn, True)", "(SpectroOn, False)"));
    EXPECT_EQ(Stored("Peltier2Samp"), "500");
}

TEST_F(PidTest, AValueThatIsNotFiniteSetsNothingButStillSwitchesOff) {
    const auto pid = Connect();
    sim::StartJournal();
    for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        Call(pid, &IZephPID::SetPID, 0, 1, bad, 50, 1.0, 2.0, 3.0);
        Call(pid, &IZephPID::SetPID, 0, 1, 4.0, 50, bad, 2.0, 3.0);
        Call(pid, &IZephPID::SetPID, 0, 1, 4.0, 50, 1.0, bad, 3.0);
        Call(pid, &IZephPID::SetPID, 0, 1, 4.0, 50, 1.0, 2.0, bad);
    }
    box.Expect({{"spof 5", "OK"}});
    Call(pid, &IZephPID::SetPID, 0, 0, std::nan(""), 50, 1.0, 2.0, 3.0);
    EXPECT_THAT(sim::Calls("SettingsStore.WriteValue"), ElementsAre("(Peltier1On, False)"));
}

TEST_F(PidTest, StopsAtARefusedValueAndTellsTheOperator) {
    const auto pid = Connect();
    const struct {
        std::string name;
        std::vector<test::Exchange> exchanges;
        std::string message;
    } cases[] = {
        {"Peltier1", {{"spic 5 1 2 3", "ok"}}, "Error setting PID values for Peltier1."},
        {"Peltier2",
         {{"spic 6 1 2 3", "OK"}, {"strq 6 4", "ERR"}},
         "Error setting Temperature value for Peltier2."},
        {"Spectro",
         {{"spic 7 1 2 3", "OK"}, {"strq 7 4", "OK"}, {"spts 7 50", ""}},
         "Error setting Sample Time value for Spectro."},
    };
    for (int index = 0; const auto& [name, exchanges, message] : cases) {
        box.Expect(exchanges);
        user.Expect({message, "KorvexPID", MB_ICONERROR});
        Call(pid, &IZephPID::SetPID, index++, 1, 4.0, 50, 1.0, 2.0, 3.0);
        EXPECT_EQ(Stored(name + "Samp"), "50");
        EXPECT_EQ(Stored(name + "On"), "absent");
    }
}

TEST_F(PidTest, FillsTheResultsOnlyFromAReply) {
    const auto pid = Connect();
    std::tuple results(9, 9L, 9.0, 9.0, 9, 9.0, 9.0, 9.0);
    const auto get = [&](int index) {
        std::apply([&](auto&... result) { Call(pid, &IZephPID::GetPID, index, &result...); },
                   results);
        return results;
    };
    EXPECT_EQ(get(3), std::tuple(9, 9L, 9.0, 9.0, 9, 9.0, 9.0, 9.0));
    box.Expect({{"xpid 7", ""}, {"xpid 6", Report(false, -5, -4.25, 12, 0.5, 6, 7)}});
    EXPECT_EQ(get(2), std::tuple(9, 1L, 9.0, 9.0, 9, 9.0, 9.0, 9.0));
    EXPECT_EQ(get(1), std::tuple(3, 0L, -5.0, -4.25, 120, 0.5, 6.0, 7.0));
    EXPECT_EQ(pid->GetPID(0, {}, {}, {}, {}, {}, {}, {}, {}), E_POINTER);
}

// A reply that the box's pause cut short, in its first line, in a figure or before its "OK".
TEST_F(PidTest, LeavesTheResultsForACutReply) {
    const auto pid = Connect();
    const std::string report = Report(true, -5, -4.25, 12, 0.5, 6, 7);
    // Cut inside a line, or after a whole line, where the box paused before the rest.
    for (const size_t end : {report.find('\r') - 2, report.find("TSamp") + 9, report.size() - 1,
                             report.find('\r') + 1, report.find("q1"), report.rfind("OK")}) {
        box.ExpectBytes({{"xpid 5\r", "xpid 5\r" + report.substr(0, end)}});
        std::tuple results(9, 0L, 9.0, 9.0, 9, 9.0, 9.0, 9.0);
        std::apply([&](auto&... result) { Call(pid, &IZephPID::GetPID, 0, &result...); }, results);
        EXPECT_EQ(results, std::tuple(9, 0L, 9.0, 9.0, 9, 9.0, 9.0, 9.0)) << report.substr(0, end);
        box.Verify();
    }
}

// Noise on the line at the first character of a further line, or of the closing "OK".
TEST_F(PidTest, LeavesTheResultsWhenALineErrorHitsALine) {
    const auto pid = Connect();
    const std::string echo = "xpid 5\r";
    const std::string report = Report(true, -5, -4.25, 12, 0.5, 6, 7);
    for (const size_t line : {report.find('\r') + 1, report.rfind("OK")}) {
        for (const auto moment : {test::LineNoise::kBeforeTheByte, test::LineNoise::kWithTheByte}) {
            box.ExpectBytes({{echo, echo + report + '\r'}});
            std::tuple results(9, 0L, 9.0, 9.0, 9, 9.0, 9.0, 9.0);
            {
                const test::LineNoise noise(echo, echo.size() + line, moment);
                std::apply([&](auto&... result) { Call(pid, &IZephPID::GetPID, 0, &result...); },
                           results);
                EXPECT_TRUE(noise.HasStruck());
            }
            EXPECT_EQ(results, std::tuple(9, 0L, 9.0, 9.0, 9, 9.0, 9.0, 9.0)) << line;
            Call(link, &IController::Clear);  // the rest of the reply
            box.Verify();
        }
    }
}

// Read up to the damage, each of these would give figures that the box did not report.
TEST_F(PidTest, LeavesTheResultsForADamagedReport) {
    const auto pid = Connect();
    const std::string report = Report(true, -5, -4.25, 12, 0.5, 6, 7);
    const std::pair<std::string, std::string> damages[] = {
        {"set   = -5", "set   =-q5"},
        {"set   = -5", "set   =-5\xff.125"},
        {"ADC ch= 3", "ADC  ch=3"},
        {"act   = -4.25", "act   = -4.25#"},
        {"TSamp = 12", "TSamp =q12"},
        {"q1    = 6", "q1    = 6\x01"},
        {"q2    = 7", "q2   = 7"},
        {"q0    = 0.5", "q0    ="},
        {"Stat  = Enabled", "Stat  = Enab1ed"},
        {"q0    = 0.5", "q0    = 0 5"},
    };
    for (const auto& [field, damaged] : damages) {
        std::string reply = report;
        reply.replace(reply.find(field), field.size(), damaged);
        SCOPED_TRACE(testing::PrintToString(reply));
        box.Expect({{"xpid 5", reply}});
        std::tuple results(9, 0L, 9.0, 9.0, 9, 9.0, 9.0, 9.0);
        std::apply([&](auto&... result) { Call(pid, &IZephPID::GetPID, 0, &result...); }, results);
        EXPECT_EQ(results, std::tuple(9, 0L, 9.0, 9.0, 9, 9.0, 9.0, 9.0));
        box.Verify();
    }
}

// A box that leaves values out of its report reports them as 0: with settings that agree, the
// first synchronisation sends nothing more, and the results are filled.
TEST_F(PidTest, TakesTheValuesThatAReportLeavesOutForZero) {
    const std::string sparse = "ADC ch= 3\rStat  = Disabled\rTSamp = 0\rOK";
    ExpectQueries(sparse, sparse, "Stat  = Disabled\rOK");
    const auto pid = com::Create<ZephPID, IZephPID>();
    box.Verify();

    box.Expect({{"xpid 5", "ADC ch= 4\rStat  = Enabled\rset   = -5 C\rOK"}});
    std::tuple results(9, 0L, 9.0, 9.0, 9, 9.0, 9.0, 9.0);
    std::apply([&](auto&... result) { Call(pid, &IZephPID::GetPID, 0, &result...); }, results);
    EXPECT_EQ(results, std::tuple(4, 1L, -5.0, 0.0, 0, 0.0, 0.0, 0.0));
}

// Only the first object of a process synchronises, so each reply runs in a process of its own.
class NoReportTest : public PidTest, public testing::WithParamInterface<int> {};

// Each of these replies, read as far as it goes, would agree with the settings.
TEST_P(NoReportTest, TakesADamagedReplyForNoReply) {
    std::string reply = Report(true, 0, 20, 0, 0, 0, 0);
    if (GetParam() == 0) {
        // The box said "on"; read as "off" it would agree with the regulator switched off.
        reply.replace(reply.find("Stat  = Enabled"), 15, "Stat  = Enab1ed");
    } else {
        test::WriteSettings(kSection, {{"Peltier1On", "True"}});
        reply.replace(reply.find("q0    = 0"), 9, "q0    = 0q");
    }
    const std::vector<test::Exchange> push =
        GetParam() == 0
            ? std::vector<test::Exchange>{{"spof 5", "OK"}}
            : std::vector<test::Exchange>{
                  {"spic 5 0 0 0", "OK"}, {"strq 5 0", "OK"}, {"spts 5 0", "OK"}, {"spon 5", "OK"}};
    const std::string idle = Report(false, 0, 20, 0, 0, 0, 0);
    box.Expect({{"xpid 5", reply}});
    box.Expect(push);
    box.Expect({{"xpid 6", idle}, {"xpid 7", idle}});
    const auto pid = com::Create<ZephPID, IZephPID>();

    std::tuple results(9, 0L, 9.0, 9.0, 9, 9.0, 9.0, 9.0);
    box.Expect({{"xpid 5", reply}});
    std::apply([&](auto&... result) { Call(pid, &IZephPID::GetPID, 0, &result...); }, results);
    EXPECT_EQ(results, std::tuple(9, 0L, 9.0, 9.0, 9, 9.0, 9.0, 9.0));
}

INSTANTIATE_TEST_SUITE_P(Replies, NoReportTest, testing::Values(0, 1));

TEST_F(PidTest, WithoutALinkRaisesAndKeepsItsKeysInTheirSection) {
    {
        const test::BrokenClass noLink(__uuidof(Controller));
        const auto pid = com::Create<ZephPID, IZephPID>();
        EXPECT_EQ(pid->PIDOn(2, 0), E_POINTER);
        EXPECT_EQ(Stored("SpectroOn"), "False");
        EXPECT_EQ(pid->SetPID(0, 1, 0, 0, 0, 0, 0), E_POINTER);
        EXPECT_EQ(Stored("Peltier1Samp"), "0");
    }
    Connect();
}

}  // namespace
