#pragma once

#include <optional>
#include <string>

#include "clib/com/ptr.h"
#include "clib/ui/shared_panel.h"
#include "idl/KorvexController.h"
#include "port/port_word.h"

// The output port of the controller box, in logical bits: one that the settings declare inverted is
// on while its line is cleared. A bit number outside 0 to 31 sends nothing and gives false.
class CControlerPort {
public:
    CControlerPort();

    // Connects to the link; the first object of a process also applies the start-up states.
    // After false, every exchange raises E_POINTER.
    bool Init();

    // True when the box has taken the new state.
    bool SwitchBit(int bit, bool on);
    bool BitOn(int bit) { return SwitchBit(bit, true); }
    bool BitOff(int bit) { return SwitchBit(bit, false); }

    // A port that cannot be read counts as having all its lines set: the telescope saves a bit
    // before each move and has to keep working while the link is offline.
    bool GetBit(int bit);

    bool GetShutter();
    void SetShutter(bool on);
    bool GetHGLamp();
    void SetHGLamp(bool on);

    // These toggle, then tell the operator the state that the box reports.
    void ShutterOnOff();
    void HGLampOnOff();

    void ShowPortControl();

private:
    void ApplySettings();
    bool Toggle(int bit);

    bool SetPortBit(int bit);
    bool ClearPortBit(int bit);
    std::optional<PortWord> ReadPort();
    bool WritePort(PortWord word);
    std::string Exchange(const std::string& command);

    com::Ptr<IController> controller_;
    ui::PanelUser<CControlerPort> dialog_;
};
