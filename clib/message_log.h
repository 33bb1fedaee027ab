// The diagnostic log. Each server has its own copy of the settings below.
#pragma once

#include <atomic>
#include <cstdarg>
#include <string>

enum LogLevels : int { kLogOff, kLogError, kLogCritical, kLogWarning, kLogInformation };
enum LogOutputs : int { kLogToConsole = 1, kLogToBox = 2, kLogToFile = 4 };

inline std::atomic<int> LogLevel = kLogInformation;  // the highest level that is written
inline std::atomic<int> LogOutput = kLogToConsole;
inline std::atomic<bool> LogBoxErrorsOnly = true;  // holds only while another output is on

std::string LogFilePath();

// Adds the file to the outputs; false, with an entry that says so, when it cannot be opened or its
// path is longer than 255 characters (that entry only the first time). False leaves no file set.
bool SetLogFile(const std::string& path, bool append);

// Names the origin of entries. A source file may be null everywhere. The members always give true.
class CLogScope {
public:
    CLogScope(const char* name, const char* file, int line);

    [[gnu::format(gnu_printf, 3, 0)]] bool Log(int level, const char* format, va_list arguments,
                                               const char* file, int line) const;
    [[gnu::format(gnu_printf, 4, 5)]] bool Error(int line, const char* file, const char* format,
                                                 ...) const;
    [[gnu::format(gnu_printf, 4, 5)]] bool Info(int line, const char* file, const char* format,
                                                ...) const;

private:
    std::string id_;
};
