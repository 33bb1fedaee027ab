// One modeless dialog for all objects of a class in the process:
//
//     ui::SharedPanel<CLift> LiftControlDialog;                  // process-wide
//     ui::PanelUser<CLift> panel_{LiftControlDialog, *this};     // the last member of CLift
//     panel_.Show<CLiftControl>();                               // a ui::Panel<CLift>
//
// The panel is made by the first show and works on the object that showed it last. When that one
// goes it turns to another, and it is deleted with the last.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "clib/ui/dialog.h"

namespace ui {

template <class Worker>
class Panel : public Dialog {
public:
    using Dialog::Dialog;

    virtual void Bind(Worker& worker) { worker_ = &worker; }
    bool IsBoundTo(const Worker& worker) const { return worker_ == &worker; }

protected:
    // Alive in every handler, but not in the panel's constructor or destructor.
    Worker& Bound() const { return *worker_; }

private:
    Worker* worker_ = nullptr;
};

template <class Worker>
class PanelUser;

template <class Worker>
class SharedPanel {
public:
    // `onDelete` runs when the last object goes, and only if the panel was ever made.
    explicit SharedPanel(std::function<void()> onDelete = [] {}) : onDelete_(std::move(onDelete)) {}

    // A panel is left only when the host exits with live objects. COM and the other servers may be
    // gone by then, so it must not run its destructor.
    ~SharedPanel() { static_cast<void>(panel_.release()); }

private:
    friend PanelUser<Worker>;

    void Join(Worker& worker) {
        const std::lock_guard lock(mutex_);
        workers_.push_back(&worker);
    }

    void Leave(Worker& worker) {
        const std::lock_guard lock(mutex_);
        std::erase(workers_, &worker);
        if (!panel_) return;
        if (workers_.empty()) {
            onDelete_();
            panel_.reset();
        } else if (panel_->IsBoundTo(worker)) {
            panel_->Bind(*workers_.front());
        }
    }

    template <class PanelClass>
    Panel<Worker>& BindTo(Worker& worker) {
        const std::lock_guard lock(mutex_);
        if (!panel_) panel_ = std::make_unique<PanelClass>();
        panel_->Bind(worker);
        return *panel_;
    }

    std::function<void()> onDelete_;
    std::recursive_mutex mutex_;
    std::vector<Worker*> workers_;
    std::unique_ptr<Panel<Worker>> panel_;
};

template <class Worker>
class PanelUser {
public:
    PanelUser(SharedPanel<Worker>& shared, Worker& worker) : shared_(shared), worker_(worker) {
        shared_.Join(worker_);
    }
    PanelUser(const PanelUser&) = delete;
    PanelUser& operator=(const PanelUser&) = delete;
    ~PanelUser() { shared_.Leave(worker_); }

    // For a panel that has to exist before the first show. Makes no window.
    template <class PanelClass>
    void Make() {
        shared_.template BindTo<PanelClass>(worker_);
    }

    // Gives the panel's window, or null when it cannot be made.
    template <class PanelClass>
    HWND Show() {
        Panel<Worker>& panel = shared_.template BindTo<PanelClass>(worker_);
        panel.Show();
        return panel.Window();
    }

private:
    SharedPanel<Worker>& shared_;
    Worker& worker_;
};

}  // namespace ui
