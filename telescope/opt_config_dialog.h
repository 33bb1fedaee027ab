#pragma once

#include <array>

#include "clib/ini_helper.h"
#include "clib/ui/dialog.h"

// Lets the operator choose between the radial search and the climb, and edit their settings.
class COptConfigDlg : public ui::Dialog {
public:
    COptConfigDlg();

private:
    // The dialog has room for the first steppers of the climb only.
    static constexpr int kRows = 3;

    void Exchange(ui::Fields& fields) override;
    void OnInitDialog() override;
    void OnClick(int id) override;
    void OnOK() override;

    void FillStepperLists();
    void SelectStepper(int listId, const std::string& name);
    void ChooseStrategy(bool radial);

    void LoadGlobalSettings();
    void LoadRadialSettings();
    void LoadRows(int stepperCount);
    void StoreGlobalSettings();
    void StoreRadialSettings();
    void StoreRows();

    int exposureTime_ = 0;
    int minLevel_ = 0;
    int circles_ = 0;
    int slices_ = 0;
    int radiusStep_ = 0;
    std::array<int, kRows> steps_{};  // a row with 0 is not used
    int increase_ = 0;                // the threshold in percent
    CIniHelper settings_;
};
