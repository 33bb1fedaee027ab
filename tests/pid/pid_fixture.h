#pragma once

#include "clib/text.h"
#include "idl/KorvexPID.h"
#include "tests/support/link_fixture.h"

// A scripted box that knows regulators 0, 1 and 2 as loops 5, 6 and 7.
class PidFixture : public test::LinkFixture {
protected:
    static constexpr char kSection[] = "PID CONTROLLER";

    PidFixture() {
        test::WriteSettings(kSection, {{"DACPelt1", "5"}, {"DACPelt2", "6"}, {"DACSpec", "7"}});
    }

    static std::string Report(bool on, double set, double actual, int steps, double q0, double q1,
                              double q2) {
        return text::Format(
            "ADC ch= 3\rStat  = %s\rset   = %g\ract   = %g\rq0    = %g\rq1    = %g\rq2    = %g\r"
            "TSamp = %d\rOK",
            on ? "Enabled" : "Disabled", set, actual, q0, q1, q2, steps);
    }

    static std::string Stored(const std::string& key) {
        return sim::ReadSetting(kSection, key).value_or("absent");
    }

    void ExpectQueries(const std::string& first, const std::string& second,
                       const std::string& third) {
        box.Expect({{"xpid 5", first}, {"xpid 6", second}, {"xpid 7", third}});
    }

    // The first object of the process, which finds the box in agreement with the empty settings.
    com::Ptr<IZephPID> Connect() {
        const std::string idle = Report(false, 0, 20, 0, 0, 0, 0);
        ExpectQueries(idle, idle, idle);
        return com::Create<ZephPID, IZephPID>();
    }
};
