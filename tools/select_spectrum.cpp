#include "tools/select_spectrum.h"

#include "clib/com/call.h"
#include "clib/com/create.h"
#include "clib/com/variant.h"
#include "tools/resource.h"

namespace {

int g_iLastSelected = 0;  // a place in the sorted list

}  // namespace

CSelectSpectrum::CSelectSpectrum(std::string message)
    : Dialog(IDD_SELECT_SPECTRUM),
      message_(std::move(message)),
      workspace_(com::Create<SpectraWorkspace, ISpectraWorkspace>()) {}

com::Ptr<ISpectrum> CSelectSpectrum::Choose() {
    if (!DoModal()) return nullptr;
    // Looked up here rather than in OnOK, so that a failure reaches the caller.
    com::Ptr<ISpectrum> chosen;
    if (selection_ >= 0) {
        chosen =
            com::Call(Spectra(), &ISpectrumCollection::GetItem, com::Variant(selectedName_).Get());
    }
    g_iLastSelected = selection_;
    return chosen;
}

void CSelectSpectrum::OnInitDialog() {
    ItemOf(IDC_MESSAGE).SetText(message_);
    const ui::ComboBox list = ComboOf(IDC_SPECTRA);
    const auto spectra = Spectra();
    const long count = com::Call(com::Query<ICountedItems>(spectra), &ICountedItems::get_Count);
    for (long index = 0; index < count; ++index) {
        const auto spectrum = com::Call(spectra, &ISpectrumCollection::GetItemAt, index);
        list.Add(com::Call(spectrum, &ISpectrum::get_Name));
    }
    list.Select(g_iLastSelected);
}

void CSelectSpectrum::OnOK() {
    const ui::ComboBox list = ComboOf(IDC_SPECTRA);
    selection_ = list.Selection();
    selectedName_ = list.Entry(selection_);
    End(IDOK);
}

com::Ptr<ISpectrumCollection> CSelectSpectrum::Spectra() const {
    return com::Call(workspace_, &ISpectraWorkspace::get_Spectra);
}
