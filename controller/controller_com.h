#pragma once

#include <span>
#include <string>

#include "clib/ui/shared_panel.h"

// A front to the process-wide link. Time-outs are in ms; 0 or less waits without limit.
class CControllerCom {
public:
    CControllerCom();
    ~CControllerCom();

    // Opens the port and brings the box into a known state, once per process. False when that
    // fails; the link is then offline, as it is when the settings ask for that.
    bool Init();
    bool ForceInit();
    bool SetCommProperties(const std::string& device, int baud);

    void Send(const std::string& text, bool echo);
    // Empty without a whole reply: a line that its time-out or a line error cut short is none, and
    // State then tells the failed read. One such line empties a longer answer too.
    std::string SendWaitReply(const std::string& text, int timeout);
    std::string SendWaitMultiline(const std::string& command, int timeout);
    std::string Receive(int timeout);
    int ReceiveChar(int timeout);
    bool SendBlock(std::span<const int> data);
    bool ReceiveBlock(std::span<int> data, int timeout);
    void Clear();
    void Purge();
    long State();

    void AbortScan();
    bool Busy();
    // False also when the reply did not come whole: that tells nothing of the scan's end.
    bool IsScanReady();
    // False when the box could not tell that the scan and the motors have stopped.
    bool WaitReady();
    void Stop();

    void ShowTerminalControl();

private:
    ui::PanelUser<CControllerCom> terminal_;
};
