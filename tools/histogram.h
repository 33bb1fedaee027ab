#pragma once

#include <optional>

#include "clib/double_array.h"

// Offers the stored count and stores the answer, which is 0 when it is unreadable. Gives nothing
// after a cancel.
std::optional<int> AskForIntervalCount();

// How many of the spectrum's values lie in each of that many equal intervals between its smallest
// and its largest value. Fewer than two intervals mean the default number.
CDoubleArray CountIntoBins(const com::Ptr<ISpectrum>& spectrum, int intervals);
