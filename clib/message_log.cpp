#include "clib/message_log.h"

#include <windows.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <mutex>

#include "clib/text.h"
#include "clib/ui/message_box.h"

namespace {

constexpr size_t kMaxPathLength = 255;
constexpr size_t kMaxMessageLength = 511;
constexpr size_t kMaxLineLength = 1023;

struct Level {
    const char* name;
    const char* caption;
    UINT icon;
};

constexpr std::array<Level, kLogInformation + 1> kLevels{{
    {"Off", "Error", MB_ICONSTOP},
    {"Error", "Error", MB_ICONSTOP},
    {"Critical", "Critical", MB_ICONEXCLAMATION},
    {"Warning", "Warning", MB_ICONEXCLAMATION},
    {"Information", "Information", MB_ICONINFORMATION},
}};

struct Entry {
    const Level& level;
    const std::string& scope;
    const char* file;
    int line;
    std::string message;
};

const CLogScope CGlobalScope("CGlobalScope", __FILE__, __LINE__);

std::mutex pathMutex;
std::string filePath;

// The servers build their log paths from their own folder, so a path that is too long fails alike
// at every start-up; saying so once is enough.
std::atomic<bool> longPathReported = false;

void SetLogFilePath(const std::string& path) {
    const std::lock_guard lock(pathMutex);
    filePath = path;
}

void ReportUnusableFile() {
    CGlobalScope.Error(__LINE__, __FILE__,
                       "Unable to access log file!\nSwitching to standard output!");
}

const char* BaseName(const char* file) {
    if (file == nullptr) return nullptr;
    const std::string_view path = file;
    size_t last = path.rfind('\\');
    if (last == std::string_view::npos) last = path.rfind('/');
    return last == std::string_view::npos ? file : file + last + 1;
}

std::string TimeStamp() {
    static constexpr std::array kDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    SYSTEMTIME now;
    GetLocalTime(&now);
    return text::Format("%s %s %02d %02d:%02d:%02d %d", kDays.at(now.wDayOfWeek),
                        kMonths.at(now.wMonth - 1u), now.wDay, now.wHour, now.wMinute, now.wSecond,
                        now.wYear);
}

void ShowBox(const Entry& entry) {
    const std::string body =
        entry.file != nullptr
            ? text::Format("ID: %s\nModule: %s\nLine: %d\nError: %s", entry.scope.c_str(),
                           entry.file, entry.line, entry.message.c_str())
            : text::Format("ID: %s\nError: %s", entry.scope.c_str(), entry.message.c_str());
    ui::ShowMessage(nullptr, body.substr(0, kMaxLineLength), entry.level.caption, entry.level.icon);
}

std::string ComposeLine(const Entry& entry) {
    const std::string place =
        entry.file != nullptr ? text::Format(" at {%s@%d}", entry.file, entry.line) : "";
    const std::string line =
        text::Format("%.24s - %s from %s%s: %s", TimeStamp().c_str(), entry.level.name,
                     entry.scope.c_str(), place.c_str(), entry.message.c_str());
    return line.substr(0, kMaxLineLength - 1) + '\n';
}

void WriteLine(const std::string& line, int outputs) {
    if (outputs & kLogToConsole) {
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
    }
    const std::string path = LogFilePath();
    if ((outputs & kLogToFile) && !path.empty()) std::ofstream(path, std::ios::app) << line;
}

}  // namespace

std::string LogFilePath() {
    const std::lock_guard lock(pathMutex);
    return filePath;
}

bool SetLogFile(const std::string& path, bool append) {
    // A longer path is refused rather than cut, which would name another file.
    if (path.size() > kMaxPathLength) {
        SetLogFilePath("");
        if (!longPathReported.exchange(true)) ReportUnusableFile();
        return false;
    }
    SetLogFilePath(path);
    if (std::ofstream(path, append ? std::ios::app : std::ios::trunc)) {
        LogOutput |= kLogToFile;
        return true;
    }
    ReportUnusableFile();
    SetLogFilePath("");
    return false;
}

CLogScope::CLogScope(const char* name, const char* file, int line)
    : id_(name != nullptr ? name : "none") {
    if (file != nullptr) id_ += text::Format("(%s@%d)", BaseName(file), line);
}

bool CLogScope::Log(int level, const char* format, va_list arguments, const char* file,
                    int line) const {
    if (level < kLogOff || level > kLogInformation) level = kLogError;
    if (level > LogLevel) return true;

    const Entry entry{kLevels[static_cast<size_t>(level)], id_, BaseName(file), line,
                      text::FormatList(format, arguments).substr(0, kMaxMessageLength)};
    const int outputs = LogOutput;
    const bool boxOnly = (outputs & ~kLogToBox) == 0;
    if ((outputs & kLogToBox) && (boxOnly || !LogBoxErrorsOnly || level == kLogError)) {
        ShowBox(entry);
    }
    if (!boxOnly) WriteLine(ComposeLine(entry), outputs);
    return true;
}

bool CLogScope::Error(int line, const char* file, const char* format, ...) const {
    va_list arguments;
    va_start(arguments, format);
    Log(kLogError, format, arguments, file, line);
    va_end(arguments);
    return true;
}

bool CLogScope::Info(int line, const char* file, const char* format, ...) const {
    va_list arguments;
    va_start(arguments, format);
    Log(kLogInformation, format, arguments, file, line);
    va_end(arguments);
    return true;
}
