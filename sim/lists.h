// The stand-ins for the host's lists of numbers and of series.
#pragma once

#include <memory>
#include <vector>

#include "idl/Outside.h"
#include "sim/stand_in.h"

namespace sim {

using Values = std::vector<double>;
using Series = std::vector<Values>;

// Raises for an index outside the list.
template <class List>
auto& ItemAt(List& list, long index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) com::Raise(DISP_E_BADINDEX);
    return list[static_cast<size_t>(index)];
}

com::Ptr<INumberList> MakeNumberList(const Values& values);
Values ValuesOf(IUnknown* numberList);

// A view through which the series are changed in place.
com::Ptr<ISeriesList> MakeSeriesList(std::shared_ptr<Series> series);

}  // namespace sim
