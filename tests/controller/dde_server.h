#pragma once

#include <windows.h>

#include <ddeml.h>

#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>

// A real DDE server for service "S" and the topics "T...", on a thread of its own. It knows the
// items that it was given, and holds their bytes exactly as they travel.
class DdeServer {
public:
    explicit DdeServer(std::map<std::string, std::string> items);
    ~DdeServer();

    std::string Item(const std::string& name);
    int OpenConversations() const { return conversations_; }

private:
    static HDDEDATA CALLBACK Callback(UINT type, UINT format, HCONV, HSZ topic, HSZ item,
                                      HDDEDATA data, ULONG_PTR, ULONG_PTR);
    void Run(HDESK desktop, std::promise<void>& ready);
    HDDEDATA Transact(UINT type, HSZ item, HDDEDATA data);
    std::string TextOf(HSZ name) const;

    std::mutex mutex_;
    std::map<std::string, std::string> items_;
    std::atomic<int> conversations_ = 0;
    DWORD instance_ = 0;
    DWORD threadId_ = 0;
    std::thread thread_;
};
