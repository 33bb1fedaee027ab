#include "sim/spectrum.h"

#include <algorithm>
#include <numeric>

#include "clib/com/instance.h"

namespace sim {
namespace {

class CSpectrum : public StandIn<ISpectrum> {
public:
    explicit CSpectrum(std::shared_ptr<SpectrumRecord> record)
        : StandIn("Spectrum"), record_(std::move(record)) {}

    const std::shared_ptr<SpectrumRecord>& Record() const { return record_; }

    STDMETHODIMP get_Name(BSTR* value) override { return Get(__func__, record_->name, value); }
    STDMETHODIMP get_MarkerChannel(double* value) override {
        return Get(__func__, record_->markerChannel, value);
    }
    STDMETHODIMP get_NumChannels(long* value) override {
        return Get(__func__, record_->numChannels, value);
    }
    STDMETHODIMP put_NumChannels(long value) override {
        return Put(__func__, record_->numChannels, value);
    }
    STDMETHODIMP get_SelectedIndex(long* value) override {
        return Get(__func__, record_->selectedIndex, value);
    }
    STDMETHODIMP put_SelectedIndex(long value) override {
        return Put(__func__, record_->selectedIndex, value);
    }
    STDMETHODIMP get_Detector(BSTR* value) override {
        return Get(__func__, record_->detector, value);
    }
    STDMETHODIMP put_Detector(BSTR value) override {
        return Put(__func__, record_->detector, value);
    }
    STDMETHODIMP get_LightSource(BSTR* value) override {
        return Get(__func__, record_->lightSource, value);
    }
    STDMETHODIMP put_LightSource(BSTR value) override {
        return Put(__func__, record_->lightSource, value);
    }
    STDMETHODIMP get_LightPath(double* value) override {
        return Get(__func__, record_->lightPath, value);
    }
    STDMETHODIMP put_LightPath(double value) override {
        return Put(__func__, record_->lightPath, value);
    }
    STDMETHODIMP get_Latitude(double* value) override {
        return Get(__func__, record_->latitude, value);
    }
    STDMETHODIMP put_Latitude(double value) override {
        return Put(__func__, record_->latitude, value);
    }
    STDMETHODIMP get_Longitude(double* value) override {
        return Get(__func__, record_->longitude, value);
    }
    STDMETHODIMP put_Longitude(double value) override {
        return Put(__func__, record_->longitude, value);
    }
    STDMETHODIMP get_Site(BSTR* value) override { return Get(__func__, record_->site, value); }
    STDMETHODIMP put_Site(BSTR value) override { return Put(__func__, record_->site, value); }
    STDMETHODIMP get_StartTime(DATE* value) override {
        return Get(__func__, record_->startTime, value);
    }
    STDMETHODIMP put_StartTime(DATE value) override {
        return Put(__func__, record_->startTime, value);
    }
    STDMETHODIMP get_EndTime(DATE* value) override {
        return Get(__func__, record_->endTime, value);
    }
    STDMETHODIMP put_EndTime(DATE value) override { return Put(__func__, record_->endTime, value); }
    STDMETHODIMP get_AuxReadingA(double* value) override {
        return Get(__func__, record_->auxReadingA, value);
    }
    STDMETHODIMP put_AuxReadingA(double value) override {
        return Put(__func__, record_->auxReadingA, value);
    }
    STDMETHODIMP get_AuxReadingB(double* value) override {
        return Get(__func__, record_->auxReadingB, value);
    }
    STDMETHODIMP put_AuxReadingB(double value) override {
        return Put(__func__, record_->auxReadingB, value);
    }
    STDMETHODIMP get_NumScans(long* value) override {
        return Get(__func__, record_->numScans, value);
    }
    STDMETHODIMP put_NumScans(long value) override {
        return Put(__func__, record_->numScans, value);
    }
    STDMETHODIMP get_ExposureTime(double* value) override {
        return Get(__func__, record_->exposureTime, value);
    }
    STDMETHODIMP put_ExposureTime(double value) override {
        return Put(__func__, record_->exposureTime, value);
    }
    STDMETHODIMP get_MaxValue(double* value) override {
        return Get(__func__, record_->maxValue, value);
    }
    STDMETHODIMP put_MaxValue(double value) override {
        return Put(__func__, record_->maxValue, value);
    }

    STDMETHODIMP get_Data(INumberList** value) override {
        return Answer(__func__, value, [&] { return MakeNumberList(Data()); });
    }
    STDMETHODIMP put_Data(INumberList* value) override {
        return Serve(__func__, [&] {
            record_->series = {ValuesOf(value)};
            record_->selectedIndex = 0;
        });
    }
    STDMETHODIMP get_Series(ISeriesList** value) override {
        return Answer(__func__, value, [&] { return MakeSeriesList({record_, &record_->series}); });
    }
    STDMETHODIMP get_IndexBound(long* value) override {
        return Answer(__func__, value, [&] { return static_cast<long>(record_->series.size()); });
    }
    STDMETHODIMP get_DataMax(double* value) override {
        return Summarise(__func__, value,
                         [](const Values& data) { return std::ranges::max(data); });
    }
    STDMETHODIMP get_DataMin(double* value) override {
        return Summarise(__func__, value,
                         [](const Values& data) { return std::ranges::min(data); });
    }
    STDMETHODIMP get_SignalLevel(double* value) override {
        return Summarise(__func__, value, [](const Values& data) {
            return std::accumulate(data.begin(), data.end(), 0.0) /
                   static_cast<double>(data.size());
        });
    }
    STDMETHODIMP BeginUpdate() override { return Note(__func__); }
    STDMETHODIMP EndUpdate() override { return Note(__func__); }

private:
    template <class Member, class Value>
    HRESULT Get(const char* method, const Member& member, Value* value) {
        return Answer(method, value, [&] { return member; });
    }
    template <class Value>
    HRESULT Put(const char* method, Value& member, Value value) {
        const auto store = [&] { member = value; };
        return Serve(method, store, value);
    }
    HRESULT Put(const char* method, std::string& member, BSTR value) {
        const auto store = [&] { member = text::Narrow(value); };
        return Serve(method, store, value);
    }

    Values Data() const {
        const auto index = static_cast<size_t>(record_->selectedIndex);
        return index < record_->series.size() ? record_->series[index] : Values();
    }

    HRESULT Summarise(const char* method, double* value, double (*summary)(const Values&)) {
        return Answer(method, value, [&] {
            const Values data = Data();
            return data.empty() ? 0.0 : summary(data);
        });
    }

    std::shared_ptr<SpectrumRecord> record_;
};

}  // namespace

com::Ptr<ISpectrum> MakeSpectrum(std::shared_ptr<SpectrumRecord> record) {
    if (!record) return nullptr;
    return com::Make<CSpectrum>(std::move(record));
}

std::shared_ptr<SpectrumRecord> RecordOf(ISpectrum* spectrum) {
    return spectrum != nullptr ? static_cast<CSpectrum*>(spectrum)->Record() : nullptr;
}

}  // namespace sim
