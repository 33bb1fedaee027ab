#pragma once

#include "clib/com/ptr.h"
#include "clib/ui/dialog.h"
#include "idl/Outside.h"

// The modal list of the host's spectra. It opens at the place that was last chosen in the process.
class CSelectSpectrum : private ui::Dialog {
public:
    explicit CSelectSpectrum(std::string message);

    // Runs the dialog. Null after a cancel, and after OK with nothing selected.
    com::Ptr<ISpectrum> Choose();

private:
    void OnInitDialog() override;
    void OnOK() override;

    com::Ptr<ISpectrumCollection> Spectra() const;

    std::string message_;
    int selection_ = -1;
    std::string selectedName_;
    com::Ptr<ISpectraWorkspace> workspace_;
};
