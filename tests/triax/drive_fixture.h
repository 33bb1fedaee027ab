// What the tests of both grating drives share.
#pragma once

#include <commctrl.h>

#include "clib/com/object.h"
#include "clib/number.h"
#include "clib/text.h"
#include "idl/KorvexIlvon.h"
#include "idl/Outside.h"
#include "sim/spectra.h"
#include "sim/steppers.h"
#include "tests/support/fixture.h"
#include "tests/support/operator.h"
#include "tests/support/substitute_class.h"
#include "triax/shared/resource.h"

namespace test {

using Texts = std::vector<std::string>;

inline constexpr UINT kError = MB_OK | MB_ICONERROR;
inline constexpr UINT kHint = MB_OK | MB_ICONEXCLAMATION;
inline constexpr UINT kQuestion = MB_YESNO | MB_ICONQUESTION;

struct DetectorState {
    Texts calls;
    long numChannels = 1024;
    long maxOverrange = 1024;
    long gain = 5;
};

// In the place of ZephScan, it notes what a drive asks for.
class NotingDetector : public com::Object<IZephScan> {
public:
    static constexpr double kLevel = 1234.5;

    explicit NotingDetector(DetectorState& state) : state_(state) {}

    STDMETHODIMP Scan(IDispatch* target, int numScans, double exposure, long* ok) override {
        const auto spectrum = com::Query<ISpectrum>(target);
        const std::string name = spectrum ? Call(spectrum, &ISpectrum::get_Name) : "nothing";
        state_.calls.push_back(text::Format("scan %s %dx%g", name.c_str(), numScans, exposure));
        return com::ReturnValue(ok, spectrum ? -1 : 0);
    }
    STDMETHODIMP GetSignalLevel(double exposure, double* level) override {
        state_.calls.push_back(text::Format("level %g", exposure));
        return com::ReturnValue(level, kLevel);
    }
    STDMETHODIMP AutoScan(IDispatch*, int, double, int, long*) override { return E_NOTIMPL; }
    STDMETHODIMP AutoScanWithLastParameters(long*) override { return E_NOTIMPL; }
    STDMETHODIMP ShowAutoScan() override { return E_NOTIMPL; }
    STDMETHODIMP get_NumChannels(long* value) override {
        return com::ReturnValue(value, state_.numChannels);
    }
    STDMETHODIMP put_NumChannels(long value) override {
        return Put("channels", state_.numChannels, value);
    }
    STDMETHODIMP get_MaxOverrangeChannels(long* value) override {
        return com::ReturnValue(value, state_.maxOverrange);
    }
    STDMETHODIMP put_MaxOverrangeChannels(long value) override {
        return Put("overrange", state_.maxOverrange, value);
    }
    STDMETHODIMP get_Gain(long* value) override { return com::ReturnValue(value, state_.gain); }
    STDMETHODIMP put_Gain(long value) override { return Put("gain", state_.gain, value); }

private:
    HRESULT Put(const char* name, long& property, long value) {
        state_.calls.push_back(text::Format("%s %ld", name, value));
        property = value;
        return S_OK;
    }

    DetectorState& state_;
};

inline double StoredNumber(const std::string& section, const std::string& key) {
    return number::LeadingDouble(sim::ReadSetting(section, key).value_or("-999"));
}

// Makes the spectrum "Lamp" and activates it.
inline com::Ptr<ISpectrum> ActivateSpectrum() {
    const auto workspace = com::Create<SpectraWorkspace, ISpectraWorkspace>();
    const auto spectrum = Call(workspace, &ISpectraWorkspace::CreateSpectrum, "Lamp");
    Call(workspace, &ISpectraWorkspace::put_ActiveSpectrum, spectrum);
    return spectrum;
}

// The assistant's table, each row with a blank between its cells. Column 0 is a placeholder.
inline Texts RowsOf(const Window& assistant) {
    const ui::Item table = assistant[IDC_MEASUREMENTS];
    Texts rows(static_cast<size_t>(table.Send(LVM_GETITEMCOUNT)));
    for (size_t row = 0; row < rows.size(); ++row) {
        for (int column = 1; column <= 3; ++column) {
            char cell[64]{};
            LVITEMA item{.iSubItem = column, .pszText = cell, .cchTextMax = sizeof cell};
            table.Send(LVM_GETITEMTEXTA, row, &item);
            rows[row] += std::string(column > 1 ? " " : "") + cell;
        }
    }
    return rows;
}

inline void AddPeak(const Window& assistant, double channel, const std::string& wavelength) {
    sim::PlaceMarker("Lamp", channel);
    assistant.Type(IDC_PEAK_WAVELENGTH, wavelength);
    assistant.Click(IDC_ADD);
}

inline void MoveMotorTo(const Window& assistant, long position) {
    const long shown = number::LeadingInt(assistant[IDC_POSITION].Text());
    assistant.Type(IDC_MOVE_BY, std::to_string(std::abs(position - shown)));
    assistant.Click(position > shown ? IDC_FORWARD : IDC_BACKWARD);
}

// Each case stands the motor somewhere, then adds 404.656 nm at channel 512. While the stepper
// server does not know the position, the operator is told, nothing is added or remembered, and the
// assistant stays open. `zero` is the raw position that the assistant shows as 0.
inline void AddAtKnownAndUnknownPositions(Operator& user, const Window& assistant,
                                          const char* addCaption, const std::string& section,
                                          long zero) {
    ActivateSpectrum();
    const auto count = [&] {
        return number::LeadingDouble(sim::ReadSetting(section, "WaveCount").value_or("0"));
    };
    const double remembered = count();
    const struct {
        long position;  // as shown
        bool known;
    } cases[] = {{2345, false}, {2345, true}, {-777, false}, {-777, true}};
    Texts rows;
    for (const auto& [position, known] : cases) {
        sim::SetMotor(1, {.position = zero + position, .positionKnown = known});
        if (known) {
            rows.push_back(text::Format("%ld 512 404.656000", position));
        } else {
            user.Expect(
                {"The motor position is unknown!\nYou have to initialize the spectrograph "
                 "in order to add the current measurement to the calibration list!",
                 addCaption, kError});
        }
        AddPeak(assistant, 512, "404.656");
        EXPECT_EQ(RowsOf(assistant), rows) << position << known;
        EXPECT_EQ(assistant[IDC_PEAK_WAVELENGTH].Text(), known ? "0" : "404.656");
        EXPECT_EQ(count(), remembered + (rows.empty() ? 0 : 1));
        EXPECT_TRUE(assistant.IsVisible());
    }
}

// A bare motor and a detector that only takes notes.
class DriveFixture : public Fixture {
protected:
    DriveFixture() {
        WriteSettings("Steppers", {{"NSteppers", "1"}});
        sim::StartJournal();
    }

    static Texts StatusTexts() { return sim::Calls("StatusWindow.ShowText"); }
    static Texts BacklashMoves() { return sim::Calls("StepperServer.MoveWithBacklash"); }
    Texts TakeDetectorCalls() { return std::exchange(detector.calls, {}); }

    DetectorState detector;

private:
    SubstituteClass detectorClass_{__uuidof(ZephScan),
                                   [this] { return com::Make<NotingDetector>(detector); }};
};

}  // namespace test
