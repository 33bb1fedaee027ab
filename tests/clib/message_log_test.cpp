#include "clib/message_log.h"

#include "clib/module_dir.h"
#include "tests/support/fixture.h"

namespace {

class MessageLogTest : public test::Fixture {
protected:
    void Log(int level, const char* format, ...) {
        va_list arguments;
        va_start(arguments, format);
        CLogScope(nullptr, nullptr, 0).Log(level, format, arguments, nullptr, 0);
        va_end(arguments);
    }

    // The entries of the file, without their time stamps.
    static std::vector<std::string> Entries() {
        std::istringstream file(test::ReadHostFile("test.log").value());
        std::vector<std::string> entries;
        for (std::string line; std::getline(file, line);) {
            EXPECT_THAT(
                line, testing::ContainsRegex(R"(^\w\w\w \w\w\w \d\d \d\d:\d\d:\d\d \d\d\d\d - )"));
            entries.push_back(line.substr(27));
        }
        return entries;
    }

    const std::string path = GetModuleDir() + "test.log";
    const CLogScope scope{"CComm", "C:\\src/x\\comm.cpp", 53};
};

TEST_F(MessageLogTest, WritesTheEntriesUpToItsLevel) {
    ASSERT_TRUE(SetLogFile(path, true));
    EXPECT_EQ(LogOutput, kLogToConsole | kLogToFile);
    scope.Info(7, "a/b/drive.cpp", "%s %d", "100%n", 2);
    LogLevel = kLogError;
    scope.Info(8, nullptr, "dropped");
    Log(7, "beyond the levels");
    Log(kLogOff, "%s", std::string(600, 'x').c_str());
    EXPECT_THAT(Entries(),
                ElementsAre("Information from CComm(comm.cpp@53) at {drive.cpp@7}: 100%n 2",
                            "Error from none: beyond the levels",
                            "Off from none: " + std::string(511, 'x')));

    SetLogFile(path, true);
    EXPECT_EQ(Entries().size(), 3u);
    SetLogFile(path, false);
    EXPECT_THAT(Entries(), IsEmpty());
}

TEST_F(MessageLogTest, ShowsBoxesForErrorsOnlyWhileAnotherOutputIsOn) {
    LogOutput = kLogToBox;
    user.Expect({"ID: none\nError: alone", "Warning", MB_ICONEXCLAMATION});
    Log(kLogWarning, "alone");

    LogOutput = kLogToBox | kLogToConsole;
    scope.Info(1, nullptr, "no box");
    user.Expect(
        {"ID: CComm(comm.cpp@53)\nModule: f.cpp\nLine: 9\nError: bad", "Error", MB_ICONSTOP});
    scope.Error(9, "d/f.cpp", "bad");

    LogBoxErrorsOnly = false;
    user.Expect({"ID: none\nError: all", "Information", MB_ICONINFORMATION});
    Log(kLogInformation, "all");
}

TEST_F(MessageLogTest, ReportsAFileThatCannotBeOpened) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(SetLogFile(GetModuleDir() + "missing\\test.log", true));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_THAT(output, HasSubstr("Error from CGlobalScope(message_log.cpp@"));
    EXPECT_THAT(output, HasSubstr("Unable to access log file!\nSwitching to standard output!"));
    EXPECT_EQ(LogFilePath(), "");
    EXPECT_EQ(LogOutput, kLogToConsole);
}

TEST_F(MessageLogTest, RefusesAPathLongerThanItHolds) {
    const std::string folder = GetModuleDir();
    ASSERT_LT(folder.size(), 200u);
    const std::string longest = std::string(255 - folder.size() - 4, 'x') + ".log";
    EXPECT_TRUE(SetLogFile(folder + longest, false));
    EXPECT_EQ(LogFilePath(), folder + longest);

    // Cut to its first 255 characters, the longer path would name a file of its own.
    const std::string longer = "y" + longest;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(SetLogFile(folder + longer, true));
    EXPECT_FALSE(SetLogFile(folder + longer, false));
    scope.Info(1, nullptr, "after");
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(LogFilePath(), "");
    EXPECT_EQ(LogOutput, kLogToConsole | kLogToFile);
    EXPECT_EQ(test::ReadHostFile(longer), std::nullopt);
    EXPECT_EQ(test::ReadHostFile(longer.substr(0, longer.size() - 1)), std::nullopt);
    EXPECT_THAT(test::ReadHostFile(longest), testing::Optional(std::string()));

    const std::string report = "Unable to access log file!\nSwitching to standard output!";
    EXPECT_THAT(output, HasSubstr("Error from CGlobalScope(message_log.cpp@"));
    EXPECT_NE(output.find(report), std::string::npos);
    EXPECT_EQ(output.find(report), output.rfind(report));
    EXPECT_THAT(output, HasSubstr("Information from CComm(comm.cpp@53): after"));
}

}  // namespace
