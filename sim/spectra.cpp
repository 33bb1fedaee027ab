#include "sim/spectra.h"

#include "clib/com/variant.h"
#include "sim/classes.h"
#include "sim/spectrum.h"

namespace sim {
namespace {

std::vector<std::shared_ptr<SpectrumRecord>> records;
std::shared_ptr<SpectrumRecord> activeRecord;

std::shared_ptr<SpectrumRecord> Find(const std::string& name) {
    for (const auto& record : records) {
        if (record->name == name) return record;
    }
    return nullptr;
}

std::shared_ptr<SpectrumRecord> FindByKey(const VARIANT& argument) {
    com::Variant copy;  // a script passes its variables by reference
    com::Check(VariantCopyInd(copy.Put(), const_cast<VARIANT*>(&argument)));
    const VARIANT& key = copy.Get();
    if (key.vt != VT_BSTR) return ItemAt(records, com::Variant::Convert(key, VT_I4).Get().lVal);
    const auto record = Find(text::Narrow(key.bstrVal));
    if (!record) com::Raise(DISP_E_BADINDEX);
    return record;
}

class CSpectrumCollection : public StandIn<ISpectrumCollection, ICountedItems> {
public:
    CSpectrumCollection() : StandIn("SpectrumCollection") {}

    STDMETHODIMP GetItem(VARIANT key, ISpectrum** spectrum) override {
        return Answer("GetItem", spectrum, [&] { return MakeSpectrum(FindByKey(key)); });
    }
    STDMETHODIMP GetItemAt(long index, ISpectrum** spectrum) override {
        const auto find = [&] { return MakeSpectrum(ItemAt(records, index)); };
        return Answer("GetItemAt", spectrum, find, index);
    }
    STDMETHODIMP get_Count(long* value) override {
        return Answer("get_Count", value, [] { return static_cast<long>(records.size()); });
    }
};

class CSpectraWorkspace : public StandIn<ISpectraWorkspace> {
public:
    CSpectraWorkspace() : StandIn("SpectraWorkspace") {}

    STDMETHODIMP get_Spectra(ISpectrumCollection** value) override {
        return Answer("get_Spectra", value, [] { return com::Make<CSpectrumCollection>(); });
    }
    STDMETHODIMP CreateSpectrum(BSTR name, ISpectrum** spectrum) override {
        const auto create = [&] {
            records.push_back(std::make_shared<SpectrumRecord>(SpectrumRecord{text::Narrow(name)}));
            return MakeSpectrum(records.back());
        };
        return Answer("CreateSpectrum", spectrum, create, name);
    }
    STDMETHODIMP FindSpectrum(BSTR name, ISpectrum** spectrum) override {
        const auto find = [&] { return MakeSpectrum(Find(text::Narrow(name))); };
        return Answer("FindSpectrum", spectrum, find, name);
    }
    STDMETHODIMP get_ActiveSpectrum(ISpectrum** value) override {
        return Answer("get_ActiveSpectrum", value, [] { return MakeSpectrum(activeRecord); });
    }
    STDMETHODIMP put_ActiveSpectrum(ISpectrum* value) override {
        return Serve("put_ActiveSpectrum", [&] { activeRecord = RecordOf(value); });
    }
};

}  // namespace

std::vector<std::vector<double>> SeriesOf(const std::string& spectrum) {
    const std::lock_guard lock(StateMutex());
    return Find(spectrum)->series;
}

void PlaceMarker(const std::string& spectrum, double channel) {
    const std::lock_guard lock(StateMutex());
    Find(spectrum)->markerChannel = channel;
}

com::ClassEntry SpectraWorkspaceClass() {
    return StandInRow<CSpectraWorkspace, SpectraWorkspace>("SpectraWorkspace");
}

}  // namespace sim
