#pragma once

#include <windows.h>

#include <ddeml.h>

#include <string>

// Exchanges texts with DDE servers. A failed transaction is shown to the operator.
class CDDEClient {
public:
    CDDEClient() = default;
    CDDEClient(const CDDEClient&) = delete;
    CDDEClient& operator=(const CDDEClient&) = delete;
    ~CDDEClient() { Uninitialize(); }

    bool Initialize();
    bool Uninitialize();

    // An earlier conversation stays open, out of reach, until Uninitialize.
    bool Connect(const std::string& service, const std::string& topic);
    bool Disconnect();

    bool PokeCurrent(const std::string& item, const std::string& text);
    std::string RequestCurrent(const std::string& item);

    // Each in a conversation of its own.
    bool Poke(const std::string& service, const std::string& topic, const std::string& item,
              const std::string& text);
    std::string Request(const std::string& service, const std::string& topic,
                        const std::string& item);

private:
    static HDDEDATA CALLBACK Callback(UINT type, UINT format, HCONV, HSZ, HSZ, HDDEDATA,
                                      ULONG_PTR data1, ULONG_PTR data2);

    HCONV conversation_ = nullptr;
    DWORD instance_ = 0;  // 0 until the library is initialised
};
