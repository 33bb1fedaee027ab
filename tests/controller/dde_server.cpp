#include "tests/controller/dde_server.h"

namespace {

DdeServer* running = nullptr;

}  // namespace

DdeServer::DdeServer(std::map<std::string, std::string> items) : items_(std::move(items)) {
    running = this;
    std::promise<void> ready;
    thread_ =
        std::thread(&DdeServer::Run, this, GetThreadDesktop(GetCurrentThreadId()), std::ref(ready));
    ready.get_future().wait();
}

std::string DdeServer::Item(const std::string& name) {
    const std::lock_guard lock(mutex_);
    return items_.at(name);
}

DdeServer::~DdeServer() {
    PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    thread_.join();
}

void DdeServer::Run(HDESK desktop, std::promise<void>& ready) {
    SetThreadDesktop(desktop);
    threadId_ = GetCurrentThreadId();
    DdeInitializeA(&instance_, Callback, CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS, 0);
    const HSZ service = DdeCreateStringHandleA(instance_, "S", CP_WINANSI);
    DdeNameService(instance_, service, nullptr, DNS_REGISTER);
    ready.set_value();
    for (MSG message; GetMessageA(&message, nullptr, 0, 0) > 0;) DispatchMessageA(&message);

    DdeUninitialize(instance_);
}

std::string DdeServer::TextOf(HSZ name) const {
    std::string text(256, '\0');
    DdeQueryStringA(instance_, name, text.data(), 256, CP_WINANSI);
    return text.c_str();
}

HDDEDATA DdeServer::Transact(UINT type, HSZ item, HDDEDATA data) {
    const std::lock_guard lock(mutex_);
    const auto found = items_.find(TextOf(item));
    if (found == items_.end()) return nullptr;
    std::string& bytes = found->second;
    if (type == XTYP_POKE) bytes.resize(DdeGetData(data, nullptr, 0, 0));
    auto* start = reinterpret_cast<BYTE*>(bytes.data());
    const auto size = static_cast<DWORD>(bytes.size());
    if (type == XTYP_REQUEST)
        return DdeCreateDataHandle(instance_, start, size, 0, item, CF_TEXT, 0);
    DdeGetData(data, start, size, 0);
    return reinterpret_cast<HDDEDATA>(DDE_FACK);
}

HDDEDATA CALLBACK DdeServer::Callback(UINT type, UINT format, HCONV, HSZ topic, HSZ item,
                                      HDDEDATA data, ULONG_PTR, ULONG_PTR) {
    if (type == XTYP_CONNECT)
        return reinterpret_cast<HDDEDATA>(ULONG_PTR{running->TextOf(topic).starts_with("T")});
    if (type == XTYP_CONNECT_CONFIRM) ++running->conversations_;
    if (type == XTYP_DISCONNECT) --running->conversations_;
    const bool movesText = (type == XTYP_POKE || type == XTYP_REQUEST) && format == CF_TEXT;
    return movesText ? running->Transact(type, item, data) : nullptr;
}
