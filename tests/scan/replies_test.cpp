#include "scan/replies.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_view_literals;

struct Read {
    std::optional<int> value;
    bool damaged = false;
};

TEST(Replies, ATagGivesTheNumberInItsField) {
    const std::pair<std::string_view, Read> cases[] = {
        {"ActExpT=1500;Intgr=3;PDZch=1024", {3}},
        {"Intgr= -12 ;Intgr=5", {-12}},
        {"Intgr=+12\nOK", {12}},
        {"Intgr=\n7;", {7}},  // a semicolon ends the field wherever there is one
        {"Intgr=\n7", {}},
        {"Intgr=\r7", {}},
        {"Intgr=;ValidSc=3", {}},
        {"ValidSc=3;Intgr=", {}},
        {"Intgr= \t;", {}},
        {"intgr=3", {}},
        {"Intgr=2147483647", {}},
        {"Intgr=-12 counts;Intgr=5", {-12}},
        {"Intgr= 12\tcounts\nOK", {12}},
        // A byte stuck to the number, or anything but the detector's text after it, damages the
        // field.
        {"Intgr=99999999999", {.damaged = true}},
        {"Intgr=none", {.damaged = true}},
        {"Intgr=12counts", {.damaged = true}},
        {"Intgr=12 \xff", {.damaged = true}},
        {"Intgr=1x00", {.damaged = true}},
        {"Intgr=100x\n", {.damaged = true}},
        {"Intgr=10\xff"
         "0;",
         {.damaged = true}},
        {"Intgr=100\0"sv, {.damaged = true}},
        {"Intgr=1 00", {.damaged = true}},
        {"Intgr=--5", {.damaged = true}},
        {"Intgr=1.5", {.damaged = true}},
    };
    for (const auto& [reply, read] : cases) {
        const TagValue tag = ParseTagInt(reply, "Intgr=");
        EXPECT_EQ(tag.value, read.value) << reply;
        EXPECT_EQ(tag.damaged, read.damaged) << reply;
    }
}

TEST(Replies, ALevelIsAWholeNumberOrNone) {
    const std::pair<std::string_view, std::optional<double>> cases[] = {
        {"Max=9000;Mean= 1234.5;Min=3", 1234.5},
        {"Mean=-1.5e2\r", -150.0},
        {"Mean=1234.5 counts", 1234.5},
        {"Mean=1234.5 counts;Max=9000 counts", 1234.5},
        {"Mean=12x34.5", std::nullopt},
        {"Mean=1234.5counts", std::nullopt},
        {"Mean=12 34.5", std::nullopt},
        {"Mean=1234.5 \0"sv, std::nullopt},
        {"Mean=;Max=3", std::nullopt},
        {"Max=3", std::nullopt},
        {"Mean=101\xff"
         "1.50",
         std::nullopt},
        {"Mean=101x1.50", std::nullopt},
        {"Mean=1.5.0", std::nullopt},
        {"Mean=12a;", std::nullopt},
        {"Mean=1,5", std::nullopt},
        {"Mean=inf", std::nullopt},
    };
    for (const auto& [reply, level] : cases)
        EXPECT_EQ(ParseTagDouble(reply, "Mean="), level) << reply;
}

// A damaged field spoils the whole status; a missing or empty one only leaves its figure out.
TEST(Replies, ADamagedFieldSpoilsTheStatus) {
    const std::optional<DetectorStatus> status =
        ParseStatus("Status=Scan;ActExpT=100 ms;ValidSc=;PDZch=1024;Intgr=x");
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->scanning);
    EXPECT_EQ(status->exposureTime, 100);
    EXPECT_EQ(status->validScans, std::nullopt);
    EXPECT_EQ(status->channels, 1024);
    for (const char* reply : {"Status=Idle;ActExpT=1o0;ValidSc=3;PDZch=1024",
                              "Status=Idle;ActExpT=100;ValidSc=3x;PDZch=1024",
                              "Status=Idle;ActExpT=100ms;ValidSc=3;PDZch=1024",
                              "Status=Idle;ActExpT=100;ValidSc=3;PDZch=10 24"}) {
        EXPECT_EQ(ParseStatus(reply).has_value(), false) << reply;
    }
}

}  // namespace
