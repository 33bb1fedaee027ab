#include "tools/toolbox.h"

#include "clib/com/call.h"
#include "clib/com/create.h"
#include "clib/com/variant.h"
#include "clib/ini_helper.h"
#include "clib/ui/message_box.h"
#include "tools/histogram.h"

namespace {

constexpr int kDefaultChannels = 1024;

unsigned g_nNewSpectrum = 1;

std::string NextAutomaticName(CIniHelper& settings) {
    const std::string stem = settings.GetText("DeviceInfo", "DefSpecName", "new");
    return text::Format("%s %u", stem.c_str(), g_nNewSpectrum++);
}

}  // namespace

CToolboxImpl::CToolboxImpl() : workspace_(com::Create<SpectraWorkspace, ISpectraWorkspace>()) {
    if (!workspace_) ui::ShowMessage(ui::MainWindow(), "Construct", ui::AppTitle(), MB_OK);
}

com::Ptr<ISpectrum> CToolboxImpl::NewSpectrum(const std::string& name) {
    CIniHelper settings;
    const auto spectrum = com::Call(workspace_, &ISpectraWorkspace::CreateSpectrum,
                                    name.empty() ? NextAutomaticName(settings) : name);
    com::Call(spectrum, &ISpectrum::put_NumChannels,
              settings.GetInt("Scan", "NumChanNew", kDefaultChannels));
    return spectrum;
}

com::Ptr<ISpectrum> CToolboxImpl::GetCurrentSpectrum() {
    return com::Call(workspace_, &ISpectraWorkspace::get_ActiveSpectrum);
}

com::Ptr<ISpectrum> CToolboxImpl::GetSpectrum(const std::string& name) {
    return com::Call(workspace_, &ISpectraWorkspace::FindSpectrum, name);
}

com::Ptr<ISpectrum> CToolboxImpl::GetSpectrumByIndex(int index) {
    return com::Call(com::Call(workspace_, &ISpectraWorkspace::get_Spectra),
                     &ISpectrumCollection::GetItem, com::Variant(index).Get());
}

void CToolboxImpl::SetCurrentSpectrum(const com::Ptr<ISpectrum>& spectrum) {
    com::Call(workspace_, &ISpectraWorkspace::put_ActiveSpectrum, spectrum);
}

void CToolboxImpl::DoHistogram() {
    if (const std::optional<int> intervals = AskForIntervalCount()) {
        SetCurrentSpectrum(MakeHistogram(GetCurrentSpectrum(), *intervals));
    }
}

com::Ptr<ISpectrum> CToolboxImpl::MakeHistogram(const com::Ptr<ISpectrum>& spectrum,
                                                int intervals) {
    const CDoubleArray bins = CountIntoBins(spectrum, intervals);
    const auto histogram = GetSpectrum("Histogram");
    if (!histogram) com::Raise(E_POINTER);

    // The list may not fit into memory either, so it is made before the target is touched.
    const auto counts = bins.ToNumberList();
    com::Call(histogram, &ISpectrum::put_NumChannels, static_cast<long>(bins.Values().size()));
    com::Call(histogram, &ISpectrum::put_Data, counts);
    return histogram;
}
