// The text file in which the assistant keeps its table: a header line, then a line for each row.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "triax/shared/measurement.h"

// Each value comes with two decimals. Every blank, tab or semicolon ends a field, so two in a row
// make a field that reads 0.
std::vector<MeasurementTexts> ParseDataSheet(std::istream& sheet);

// Nothing when the file cannot be read to its end.
std::optional<std::vector<MeasurementTexts>> ReadDataSheet(const std::string& path);

// False unless all of it has been written.
bool WriteDataSheet(const std::string& path, const std::vector<MeasurementTexts>& rows);
