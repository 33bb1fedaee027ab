#include "scan/replies.h"

#include <gtest/gtest.h>

namespace {

TEST(Replies, ATagGivesTheNumberInItsField) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"ActExpT=1500;Intgr=3;PDZch=1024", 3},
        {"Intgr= -12 counts;Intgr=5", -12},
        {"Intgr=12\nOK", 12},
        {"Intgr=none", 0},
        {"Intgr=\n7;", 7},  // a semicolon ends the field wherever there is one
        {"Intgr=\n7", std::nullopt},
        {"Intgr=\r7", std::nullopt},
        {"Intgr=;ValidSc=3", std::nullopt},
        {"ValidSc=3;Intgr=", std::nullopt},
        {"intgr=3", std::nullopt},
        {"Intgr=2147483647", std::nullopt},
        {"Intgr=99999999999", std::nullopt},
    };
    for (const auto& [reply, value] : cases)
        EXPECT_EQ(ParseTagInt(reply, "Intgr="), value) << reply;
}

}  // namespace
