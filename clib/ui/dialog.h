#pragma once

#include <exception>
#include <functional>
#include <optional>

#include "clib/com/handle.h"
#include "clib/ui/fields.h"
#include "clib/ui/item.h"
#include "clib/ui/message_box.h"

namespace ui {

// A dialog from a template among this server's resources. The object outlives its windows.
//
// A failure in OnInitDialog removes the window and is raised to whoever opened the dialog.
// A failure in any other handler is shown to the operator, and the dialog goes on.
class Dialog {
public:
    explicit Dialog(int templateId) : templateId_(templateId) {}
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;
    virtual ~Dialog();

    // Makes a hidden modeless window unless there is one already; false when it cannot be made.
    bool Create(HWND owner = MainWindow());
    bool Show();
    void Hide();
    void Destroy();

    // True when the dialog ended with OK.
    bool DoModal(HWND owner = MainWindow());

    // Null while there is no window.
    HWND Window() const { return window_; }

protected:
    // Ties controls to members. The members are in the controls when OnInitDialog starts.
    virtual void Exchange(Fields&) {}
    virtual void OnInitDialog() {}

    // A button was pressed, by the mouse, the keyboard or an accelerator.
    virtual void OnClick(int /*id*/) {}
    // Any other notification of a control, such as EN_CHANGE; none comes during WriteFields.
    virtual void OnNotification(int /*id*/, int /*code*/) {}

    // Enter without a default button, Escape, and the close box. A modal dialog ends, after OK only
    // if its fields pass. A modeless one ignores OK, and its window is destroyed by the other two.
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnClose();

    virtual void OnActivate(bool /*active*/) {}
    virtual void OnShow(bool /*shown*/) {}
    virtual void OnTimer(UINT_PTR /*id*/) {}
    // Not called when the window goes with the object.
    virtual void OnDestroy() {}
    // Every other message; gives a result for those that it handles, which is what the message's
    // sender receives.
    virtual std::optional<LRESULT> OnMessage(UINT, WPARAM, LPARAM) { return std::nullopt; }

    // False, after a message that says why, when a field fails its check.
    bool ReadFields();
    void WriteFields();

    // Ends a modal dialog with IDOK or IDCANCEL; hides a modeless one.
    void End(int result);

    Item ItemOf(int id) const { return Item(GetDlgItem(window_, id)); }
    ComboBox ComboOf(int id) const { return ComboBox(GetDlgItem(window_, id)); }

    bool StartTimer(UINT_PTR id, UINT milliseconds);
    void StopTimer(UINT_PTR id);
    void UseAccelerators(int tableId);

    // For panels that fold; all in pixels. The second is the width that ends where a control
    // begins.
    int Width() const;
    int WidthUpTo(int id) const;
    void SetWidth(int width);

private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Start(HWND window) noexcept;
    void RaiseStartFailure();
    void Detach();
    void RunHandler(const std::function<void()>& handler) noexcept;
    std::optional<LRESULT> Route(UINT message, WPARAM wParam, LPARAM lParam);
    void RouteCommand(WPARAM wParam, LPARAM control);
    Fields DeclaredFields();

    int templateId_;
    HWND window_ = nullptr;
    bool modal_ = false;
    bool writingFields_ = false;
    bool showingFailure_ = false;
    std::exception_ptr startFailure_;
    HACCEL accelerators_ = nullptr;  // a resource, which goes with the module
    com::Hook keyboardHook_;
};

}  // namespace ui
