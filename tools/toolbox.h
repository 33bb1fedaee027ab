#pragma once

#include <string>

#include "clib/com/ptr.h"
#include "idl/Outside.h"

// The work on the host's spectra. Without a workspace, all of it raises E_POINTER.
class CToolboxImpl {
public:
    CToolboxImpl();

    // An empty name is replaced by the next of a sequence that runs through the whole process.
    com::Ptr<ISpectrum> NewSpectrum(const std::string& name);

    // These two give null when there is no such spectrum.
    com::Ptr<ISpectrum> GetCurrentSpectrum();
    com::Ptr<ISpectrum> GetSpectrum(const std::string& name);

    com::Ptr<ISpectrum> GetSpectrumByIndex(int index);
    void SetCurrentSpectrum(const com::Ptr<ISpectrum>& spectrum);

    // Asks the operator for an interval count and activates the active spectrum's histogram.
    void DoHistogram();

private:
    // Fills and gives the spectrum "Histogram", which the host has to provide.
    com::Ptr<ISpectrum> MakeHistogram(const com::Ptr<ISpectrum>& spectrum, int intervals);

    com::Ptr<ISpectraWorkspace> workspace_;
};
