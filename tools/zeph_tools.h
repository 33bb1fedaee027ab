#pragma once

#include <limits>

#include "clib/com/control.h"
#include "clib/ui/file_dialog.h"
#include "idl/KorvexTools.h"
#include "tools/folder_dialog.h"
#include "tools/input_box.h"
#include "tools/level_meter.h"
#include "tools/select_spectrum.h"
#include "tools/toolbox.h"

class CZephTools : public com::Control<IZephTools> {
public:
    STDMETHODIMP ShowLevelMeter() override {
        return com::Guard([&] { levelMeter_.Show<CLevelMeter>(); });
    }
    STDMETHODIMP GetNewSpectrum(BSTR szName, IDispatch** lpSpectrum) override {
        return com::Return(lpSpectrum, [&] { return toolbox_.NewSpectrum(text::Narrow(szName)); });
    }
    STDMETHODIMP get_CurrentSpectrum(IDispatch** pVal) override {
        return com::Return(pVal, [&] { return Required(toolbox_.GetCurrentSpectrum()); });
    }
    STDMETHODIMP put_CurrentSpectrum(IDispatch* pVal) override {
        return com::Guard([&] { toolbox_.SetCurrentSpectrum(com::Query<ISpectrum>(pVal)); });
    }
    STDMETHODIMP GetSpectrum(BSTR szName, IDispatch** lpSpectrum) override {
        return com::Return(lpSpectrum, [&] { return toolbox_.GetSpectrum(text::Narrow(szName)); });
    }
    STDMETHODIMP GetSpectrumByIndex(int iIndex, IDispatch** lpSpectrum) override {
        return com::Return(lpSpectrum, [&] { return toolbox_.GetSpectrumByIndex(iIndex); });
    }
    STDMETHODIMP ShowSelectSpec(BSTR szMessage, IDispatch** dispSpec) override {
        return com::Return(dispSpec,
                           [&] { return CSelectSpectrum(text::Narrow(szMessage)).Choose(); });
    }
    STDMETHODIMP ShowInputBoxDouble(BSTR szMessage, double fDefault, double* fValue) override {
        return com::Return(fValue, [&] {
            return AskForNumber(text::Narrow(szMessage), text::Format("%g", fDefault))
                .value_or(kCancelledNumber);
        });
    }
    STDMETHODIMP ShowInputBox(BSTR szMessage, BSTR szDefault, BSTR* szText) override {
        return com::Return(szText, [&] {
            return AskForText(text::Narrow(szMessage), text::Narrow(szDefault)).value_or("");
        });
    }
    STDMETHODIMP DoHistogram() override {
        return com::Guard([&] { toolbox_.DoHistogram(); });
    }
    STDMETHODIMP ShowSelectFile(long bSaveDialog, BSTR szFilter, BSTR szDefaultExtension,
                                BSTR szDefaultFileName, BSTR* szFileName) override {
        return com::Return(szFileName, [&] {
            const ui::FileQuestion question{.save = bSaveDialog != 0,
                                            .filter = text::Narrow(szFilter),
                                            .defaultExtension = text::Narrow(szDefaultExtension),
                                            .initialName = text::Narrow(szDefaultFileName)};
            return ui::ChooseFile(ui::MainWindow(), question).value_or("");
        });
    }
    STDMETHODIMP ShowSelectFolder(BSTR* szFolder) override {
        return com::Return(szFolder, [] { return ChooseFolder(ui::MainWindow()).value_or(""); });
    }

private:
    static constexpr double kCancelledNumber = std::numeric_limits<double>::infinity();

    static com::Ptr<ISpectrum> Required(com::Ptr<ISpectrum> spectrum) {
        if (!spectrum) com::Raise(E_POINTER);
        return spectrum;
    }

    CToolboxImpl toolbox_;
    ui::PanelUser<CZephTools> levelMeter_{g_pLevelMeter, *this};
};
