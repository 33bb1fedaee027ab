#include "sim/lists.h"

#include "clib/com/variant.h"
#include "sim/classes.h"

namespace sim {
namespace {

class CNumberList : public StandIn<INumberList, ICountedItems> {
public:
    explicit CNumberList(Values values = {}) : StandIn("NumberList"), values_(std::move(values)) {}

    const Values& All() const { return values_; }

    STDMETHODIMP Add(double value, long* index) override {
        const auto add = [&] {
            values_.push_back(value);
            return static_cast<long>(values_.size() - 1);
        };
        return Answer("Add", index, add, value);
    }
    STDMETHODIMP get_Item(long index, double* value) override {
        const auto read = [&] { return ItemAt(values_, index); };
        return Answer("get_Item", value, read, index);
    }
    STDMETHODIMP get_Count(long* value) override {
        return Answer("get_Count", value, [&] { return static_cast<long>(values_.size()); });
    }

private:
    Values values_;
};

class CSeriesList : public StandIn<ISeriesList, IItemList, ICountedItems> {
public:
    explicit CSeriesList(std::shared_ptr<Series> series)
        : StandIn("SeriesList"), series_(std::move(series)) {}

    STDMETHODIMP Add(VARIANT item) override {
        return Serve("Add", [&] {
            series_->push_back(ValuesOf(com::Variant::Convert(item, VT_DISPATCH).Get().pdispVal));
        });
    }
    STDMETHODIMP get_Item(long index, INumberList** value) override {
        const auto read = [&] { return MakeNumberList(ItemAt(*series_, index)); };
        return Answer("get_Item", value, read, index);
    }
    STDMETHODIMP Clear() override {
        return Serve("Clear", [&] { series_->clear(); });
    }
    STDMETHODIMP get_Count(long* value) override {
        return Answer("get_Count", value, [&] { return static_cast<long>(series_->size()); });
    }

private:
    std::shared_ptr<Series> series_;
};

}  // namespace

com::Ptr<INumberList> MakeNumberList(const Values& values) {
    return com::Make<CNumberList>(values);
}

// KorvexSim serves the NumberList class, so every list in the process is one of these.
Values ValuesOf(IUnknown* numberList) {
    return static_cast<CNumberList*>(com::Query<INumberList>(numberList).operator->())->All();
}

com::Ptr<ISeriesList> MakeSeriesList(std::shared_ptr<Series> series) {
    return com::Make<CSeriesList>(std::move(series));
}

com::ClassEntry NumberListClass() {
    return StandInRow<CNumberList, NumberList>("NumberList");
}

}  // namespace sim
