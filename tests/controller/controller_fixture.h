// A link that has started up against a scripted box, with what its tests ask of it.
#pragma once

#include "tests/support/link_fixture.h"

namespace test {

class ControllerTest : public LinkFixture {
protected:
    std::string Ask(const std::string& command, long timeout = 1000) {
        return Call(link, &IController::SendWaitReply, command, timeout);
    }
    std::string AskLines(const std::string& command, int timeout = 1000) {
        return Call(link, &IController::SendWaitMultiline, command, timeout);
    }
    long State() { return Call(link, &IController::State); }
    static std::string Log() { return ReadHostFile("comerror.log").value(); }

    void ExpectWorkingLink() {
        box.Expect({{"ping", "pong"}});
        EXPECT_EQ(Ask("ping"), "pong");
        EXPECT_EQ(State(), 0);
    }
};

// One process for each case, where a case costs the link the window of a late answer.
template <class Case>
class ControllerTable : public ControllerTest, public testing::WithParamInterface<Case> {};

// The cases' names as gtest takes them.
template <class Case>
std::string NameOf(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

}  // namespace test
