#pragma once

#include <optional>
#include <string>

#include "clib/ini_helper.h"
#include "clib/ui/shared_panel.h"
#include "idl/KorvexController.h"
#include "pid/regulator.h"

// The three temperature regulators of the controller box. The settings are the record of what was
// last set. An index outside 0 to 2 addresses nothing.
class CPID {
public:
    CPID();

    // Connects to the link; the first object of a process also pushes the settings to every
    // regulator that does not report them. After false, every command raises E_POINTER.
    bool SyncFromIni();

    void PIDOn(int index, bool on);

    // With `on` false it only switches off. When the box refuses a value, the operator is told and
    // the regulator is not switched on. With a value that is not finite nothing is stored or sent.
    void SetPID(int index, const RegulatorValues& values);

    // Nothing when no reply came.
    std::optional<RegulatorState> QueryPID(int index);

    void ShowPIDControl();

private:
    RegulatorValues ReadValues(int index);
    void StoreValues(int index, const RegulatorValues& values);
    bool SendValues(int index, const RegulatorValues& values);
    bool SendChecked(int index, const std::string& command, const char* subject);
    std::string Exchange(const std::string& command);

    CIniHelper settings_;
    com::Ptr<IController> controller_;
    ui::PanelUser<CPID> panel_;
};
