#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "clib/com/create.h"
#include "idl/KorvexController.h"

// The spectrograph's serial port, without any echo check. Time-outs are in ms. A failure of the
// port object raises com::Error.
class SerialLine {
public:
    static constexpr char kSilence = '\0';

    // False when the controller server gave no port object; nothing else may be called then.
    bool Exists() const { return static_cast<bool>(port_); }

    // Leaves the port alone when it is open with these settings already.
    bool Open(const std::string& name, int baud);
    void Close();
    void ClearBuffers();

    void Send(const std::string& text);
    bool SendChar(char byte);
    std::string Read(int timeout);
    char ReadChar(int timeout);

    // An answer that the spectrograph owes. Silence leaves the line out of step, since the answer
    // may still come and would then be read as the answer to something else.
    char ReadReply(int timeout);
    // A line that ended with a carriage return within the time-out, without blanks at either end;
    // blank lines before it are skipped, and so is white space already waiting after it. A line
    // that the time-out cut gives none, and leaves the line out of step.
    std::optional<std::string> ReadWholeLine(int timeout);
    // Discards what is still under way after a time-out; false when the line does not fall quiet.
    bool BringInStep();

private:
    void DropWaitingSpace();

    com::Ptr<IZephCom> port_ = com::TryCreate<ZephCom, IZephCom>();
    std::atomic<bool> open_ = false;  // the port object does not tell
    bool inStep_ = true;              // the users of a line hold its mutex
};
