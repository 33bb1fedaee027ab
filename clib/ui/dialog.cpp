#include "clib/ui/dialog.h"

#include <commctrl.h>

#include "clib/com/boundary.h"
#include "clib/com/lifetime.h"
#include "clib/module_dir.h"
#include "clib/scope_exit.h"
#include "clib/ui/keyboard_hook.h"

namespace ui {
namespace {

RECT ScreenRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// For these the platform takes the dialog procedure's own return value as the result, and does not
// look at the one kept in the window.
bool ReturnsResultDirectly(UINT message) {
    switch (message) {
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_QUERYDRAGICON:
            return true;
        default:
            return false;
    }
}

void LoadCommonControls() {
    const INITCOMMONCONTROLSEX classes{sizeof classes, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&classes);
}

}  // namespace

Dialog::~Dialog() {
    const HWND window = window_;
    if (window == nullptr) return;
    // The handlers belong to the derived class, which is gone by now.
    Detach();
    SetWindowLongPtrA(window, DWLP_DLGPROC, 0);
    // Only its own thread can destroy a window.
    if (!DestroyWindow(window)) ShowWindowAsync(window, SW_HIDE);
}

bool Dialog::Create(HWND owner) {
    if (window_ != nullptr) return true;
    LoadCommonControls();
    modal_ = false;
    CreateDialogParamA(ThisModule(), MAKEINTRESOURCEA(templateId_), owner, Procedure,
                       reinterpret_cast<LPARAM>(this));
    RaiseStartFailure();
    return window_ != nullptr;
}

bool Dialog::Show() {
    if (!Create()) return false;
    ShowWindow(window_, SW_SHOW);
    return true;
}

void Dialog::Hide() {
    if (window_ != nullptr) ShowWindow(window_, SW_HIDE);
}

void Dialog::Destroy() {
    if (window_ != nullptr) DestroyWindow(window_);
}

bool Dialog::DoModal(HWND owner) {
    LoadCommonControls();
    modal_ = true;
    const INT_PTR result = DialogBoxParamA(ThisModule(), MAKEINTRESOURCEA(templateId_), owner,
                                           Procedure, reinterpret_cast<LPARAM>(this));
    RaiseStartFailure();
    if (result == -1) com::RaiseLastError();
    return result == IDOK;
}

void Dialog::OnOK() {
    if (modal_ && ReadFields()) End(IDOK);
}

void Dialog::OnCancel() {
    modal_ ? End(IDCANCEL) : OnClose();
}

void Dialog::OnClose() {
    modal_ ? OnCancel() : Destroy();
}

void Dialog::End(int result) {
    if (modal_) {
        EndDialog(window_, result);
    } else {
        Hide();
    }
}

Fields Dialog::DeclaredFields() {
    Fields fields(window_);
    Exchange(fields);
    return fields;
}

bool Dialog::ReadFields() {
    if (window_ == nullptr) return false;
    const std::optional<Fields::Complaint> complaint = DeclaredFields().Read();
    if (!complaint) return true;
    ShowHint(window_, complaint->message);
    complaint->item.Focus();
    return false;
}

void Dialog::WriteFields() {
    const ScopeExit done(
        [this, was = std::exchange(writingFields_, true)] { writingFields_ = was; });
    DeclaredFields().Write();
}

void Dialog::RunHandler(const std::function<void()>& handler) noexcept {
    const HRESULT outcome = com::Guard(handler);
    if (SUCCEEDED(outcome) || showingFailure_) return;
    // The box causes activations and lets timers tick, whose handlers may well fail the same way.
    showingFailure_ = true;
    com::Guard([&] { ShowError(window_, com::Describe(outcome)); });
    showingFailure_ = false;
}

bool Dialog::StartTimer(UINT_PTR id, UINT milliseconds) {
    return window_ != nullptr && SetTimer(window_, id, milliseconds, nullptr) != 0;
}

void Dialog::StopTimer(UINT_PTR id) {
    if (window_ != nullptr) KillTimer(window_, id);
}

void Dialog::UseAccelerators(int tableId) {
    accelerators_ = LoadAcceleratorsA(ThisModule(), MAKEINTRESOURCEA(tableId));
}

int Dialog::Width() const {
    const RECT rect = ScreenRect(window_);
    return rect.right - rect.left;
}

int Dialog::WidthUpTo(int id) const {
    return ScreenRect(ItemOf(id).Window()).left - ScreenRect(window_).left;
}

void Dialog::SetWidth(int width) {
    const RECT rect = ScreenRect(window_);
    MoveWindow(window_, rect.left, rect.top, width, rect.bottom - rect.top, TRUE);
}

INT_PTR CALLBACK Dialog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const com::DestructionDelay delay;
    if (message == WM_INITDIALOG) {
        reinterpret_cast<Dialog*>(lParam)->Start(window);
        return TRUE;
    }
    auto* dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrA(window, DWLP_USER));
    if (dialog == nullptr) return FALSE;
    if (message == WM_NCDESTROY) {
        dialog->Detach();
        return FALSE;
    }
    std::optional<LRESULT> result;
    dialog->RunHandler([&] { result = dialog->Route(message, wParam, lParam); });
    if (result && ReturnsResultDirectly(message)) return *result;
    if (result) SetWindowLongPtrA(window, DWLP_MSGRESULT, *result);
    // The default handling of a close request would ask to close once more.
    return result || message == WM_CLOSE;
}

void Dialog::Start(HWND window) noexcept {
    window_ = window;
    SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(this));
    SetPropA(window, kOwnDialogMark, ThisModule());
    try {
        if (!modal_) keyboardHook_ = HookDialogKeys();
        WriteFields();
        OnInitDialog();
    } catch (...) {
        startFailure_ = std::current_exception();
        if (modal_) EndDialog(window, IDCANCEL);
    }
}

void Dialog::RaiseStartFailure() {
    if (!startFailure_) return;
    Destroy();
    std::rethrow_exception(std::exchange(startFailure_, nullptr));
}

void Dialog::Detach() {
    SetWindowLongPtrA(window_, DWLP_USER, 0);
    RemovePropA(window_, kOwnDialogMark);
    keyboardHook_.reset();
    accelerators_ = nullptr;
    window_ = nullptr;
}

std::optional<LRESULT> Dialog::Route(UINT message, WPARAM wParam, LPARAM lParam) {
    // A half-started dialog is about to go, and only has to clean up.
    if (startFailure_ && message != WM_DESTROY) return std::nullopt;
    switch (message) {
        case WM_COMMAND:
            RouteCommand(wParam, lParam);
            return 0;
        case WM_CLOSE:
            OnClose();
            return 0;
        case WM_ACTIVATE:
            OnActivate(LOWORD(wParam) != WA_INACTIVE);
            return std::nullopt;
        case WM_SHOWWINDOW:
            OnShow(wParam != 0);
            return std::nullopt;
        case WM_TIMER:
            OnTimer(wParam);
            return 0;
        case WM_DESTROY:
            OnDestroy();
            return std::nullopt;
        case kTranslateAccelerator:
            return accelerators_ != nullptr &&
                   TranslateAcceleratorA(window_, accelerators_, reinterpret_cast<MSG*>(lParam));
        default:
            return OnMessage(message, wParam, lParam);
    }
}

void Dialog::RouteCommand(WPARAM wParam, LPARAM control) {
    if (writingFields_) return;
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (control != 0 && code != BN_CLICKED) {
        OnNotification(id, code);
    } else if (id == IDOK) {
        OnOK();
    } else if (id == IDCANCEL) {
        OnCancel();
    } else if (const Item button = ItemOf(id); button.Window() == nullptr || button.IsEnabled()) {
        OnClick(id);  // an accelerator arrives even when its button is disabled
    }
}

}  // namespace ui
