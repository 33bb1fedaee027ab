#pragma once

#include <span>
#include <vector>

#include "clib/com/ptr.h"
#include "idl/Outside.h"

// Channel values on their way to or from one of the host's number lists.
class CDoubleArray {
public:
    // Replaces the values by `count` zeros; raises std::bad_alloc when they cannot be held.
    std::span<double> Alloc(size_t count);
    void Free();

    std::span<const double> Values() const { return values_; }

    // Null only when there are no values and no list could be made.
    com::Ptr<INumberList> ToNumberList() const;
    void FromNumberList(const com::Ptr<INumberList>& list);

private:
    std::vector<double> values_;
};
