#pragma once

#include "clib/ui/shared_panel.h"
#include "controller/controller_com.h"

// The operator's window onto the controller's line. It collects replies while it is active.
class CTerminal : public ui::Panel<CControllerCom> {
public:
    CTerminal();
    ~CTerminal() override;

private:
    void Exchange(ui::Fields& fields) override;
    void OnInitDialog() override;
    void OnClick(int id) override;
    void OnActivate(bool active) override;
    void OnTimer(UINT_PTR id) override;

    void OnSend();
    void PollReplies();
    void ClearQueue();
    std::string ReadWaitingLines();
    void SetReplyFont(int twips);

    com::Library richEdit_;  // provides the window class of the two text controls
    bool keepLastCommand_ = false;
    bool noExtraCarriageReturn_ = false;
    int fontTwips_ = 0;
};
