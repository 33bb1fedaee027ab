#include "clib/double_array.h"

#include <new>

#include "clib/com/call.h"
#include "clib/com/create.h"

namespace {

// This many doubles fill a 32-bit address space.
constexpr size_t kCountLimit = size_t{1} << 29;

}  // namespace

std::span<double> CDoubleArray::Alloc(size_t count) {
    Free();
    if (count >= kCountLimit || count > values_.max_size()) throw std::bad_alloc();
    values_.resize(count);
    return values_;
}

void CDoubleArray::Free() {
    values_ = std::vector<double>();
}

com::Ptr<INumberList> CDoubleArray::ToNumberList() const {
    const auto list = com::TryCreate<NumberList, INumberList>();
    for (const double value : values_) com::Call(list, &INumberList::Add, value);
    return list;
}

void CDoubleArray::FromNumberList(const com::Ptr<INumberList>& list) {
    const long count = com::Call(com::Query<ICountedItems>(list), &ICountedItems::get_Count);
    long index = 0;
    for (double& value : Alloc(static_cast<size_t>(count))) {
        value = com::Call(list, &INumberList::get_Item, index++);
    }
}
