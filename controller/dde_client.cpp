#include "controller/dde_client.h"

#include <algorithm>

#include "clib/com/boundary.h"
#include "clib/com/handle.h"
#include "clib/scope_exit.h"
#include "clib/ui/message_box.h"

namespace {

constexpr DWORD kTransactionTimeout = 5000;
constexpr DWORD kDataIsHandle = 0xFFFFFFFF;

using DataHandle = com::Owner<HDDEDATA, DdeFreeDataHandle>;

class StringHandle {
public:
    StringHandle(DWORD instance, const std::string& text)
        : instance_(instance),
          handle_(DdeCreateStringHandleA(instance, text.c_str(), CP_WINANSI)) {}
    StringHandle(const StringHandle&) = delete;
    StringHandle& operator=(const StringHandle&) = delete;
    ~StringHandle() {
        if (handle_ != nullptr) DdeFreeStringHandle(instance_, handle_);
    }

    HSZ Get() const { return handle_; }

private:
    DWORD instance_;
    HSZ handle_;
};

// Not every server ends its text with a zero byte.
std::string TextOf(const DataHandle& data) {
    DWORD size = 0;
    const BYTE* bytes = DdeAccessData(data.get(), &size);
    if (bytes == nullptr) return {};
    const ScopeExit release([&] { DdeUnaccessData(data.get()); });
    return std::string(bytes, std::find(bytes, bytes + size, BYTE{0}));
}

void Warn(const std::string& message) {
    ui::ShowHint(ui::MainWindow(), message);
}

void ShowFailure(DWORD code) {
    Warn(text::Format("DDE Error: %lu", code));
}

}  // namespace

bool CDDEClient::Initialize() {
    if (DdeInitializeA(&instance_, Callback, CBF_FAIL_ALLSVRXACTIONS, 0) == DMLERR_NO_ERROR)
        return true;
    instance_ = 0;
    Warn("Failed to initialize DDE");
    return false;
}

bool CDDEClient::Uninitialize() {
    if (instance_ == 0) return false;
    Disconnect();
    return DdeUninitialize(std::exchange(instance_, 0));
}

bool CDDEClient::Connect(const std::string& service, const std::string& topic) {
    if (instance_ == 0 && !Initialize()) return false;
    const StringHandle serviceName(instance_, service);
    const StringHandle topicName(instance_, topic);
    conversation_ = DdeConnect(instance_, serviceName.Get(), topicName.Get(), nullptr);
    return conversation_ != nullptr;
}

bool CDDEClient::Disconnect() {
    return conversation_ != nullptr && DdeDisconnect(std::exchange(conversation_, nullptr));
}

bool CDDEClient::PokeCurrent(const std::string& item, const std::string& text) {
    if (instance_ == 0) return false;
    const StringHandle itemName(instance_, item);
    std::string bytes = text + '\0';
    // Kept as our own, because the library frees a handle only if the transaction gets under way.
    const DataHandle data(DdeCreateDataHandle(instance_, reinterpret_cast<BYTE*>(bytes.data()),
                                              static_cast<DWORD>(bytes.size()), 0, itemName.Get(),
                                              CF_TEXT, HDATA_APPOWNED));
    if (!data) return false;
    DWORD status = 0;
    const bool answered =
        DdeClientTransaction(reinterpret_cast<BYTE*>(data.get()), kDataIsHandle, conversation_,
                             itemName.Get(), CF_TEXT, XTYP_POKE, kTransactionTimeout, &status);
    // Wine tells of a refusal only in the status.
    if (answered && (status & DDE_FACK)) return true;
    ShowFailure(answered ? DMLERR_NOTPROCESSED : DdeGetLastError(instance_));
    return false;
}

std::string CDDEClient::RequestCurrent(const std::string& item) {
    if (instance_ == 0) return {};
    const StringHandle itemName(instance_, item);
    const DataHandle data(DdeClientTransaction(nullptr, 0, conversation_, itemName.Get(), CF_TEXT,
                                               XTYP_REQUEST, kTransactionTimeout, nullptr));
    if (data) return TextOf(data);
    ShowFailure(DdeGetLastError(instance_));
    return {};
}

bool CDDEClient::Poke(const std::string& service, const std::string& topic, const std::string& item,
                      const std::string& text) {
    if (!Connect(service, topic)) return false;
    const ScopeExit close([this] { Disconnect(); });
    return PokeCurrent(item, text);
}

std::string CDDEClient::Request(const std::string& service, const std::string& topic,
                                const std::string& item) {
    if (!Connect(service, topic)) return {};
    const ScopeExit close([this] { Disconnect(); });
    return RequestCurrent(item);
}

HDDEDATA CALLBACK CDDEClient::Callback(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR data1,
                                       ULONG_PTR) {
    if (type == XTYP_ADVDATA) return reinterpret_cast<HDDEDATA>(DDE_FACK);
    com::Guard([&] {
        if (type == XTYP_ERROR) ShowFailure(static_cast<DWORD>(data1));
        if (type == XTYP_DISCONNECT)
            Warn("DDE Conversation disconnected.\n(Possible invalid server)");
    });
    return nullptr;
}
