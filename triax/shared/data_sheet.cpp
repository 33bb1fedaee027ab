#include "triax/shared/data_sheet.h"

#include <algorithm>
#include <fstream>

#include "clib/number.h"
#include "clib/text.h"

namespace {

constexpr char kHeader[] = "Position[Steps];Channel;Wavelength[nm];";
constexpr char kLineEnd[] = "\r\n";

MeasurementTexts SplitFields(std::string_view line) {
    MeasurementTexts fields;
    for (std::string& field : fields) {
        field = line.substr(0, line.find_first_of("; \t\r"));
        line.remove_prefix(std::min(field.size() + 1, line.size()));
    }
    return fields;
}

bool HasDigit(const std::string& field) {
    return field.find_first_of("0123456789") != std::string::npos;
}

bool ReadsZero(const std::string& field) {
    return number::TypedDouble(field) == 0.0;
}

}  // namespace

std::vector<MeasurementTexts> ParseDataSheet(std::istream& sheet) {
    std::vector<MeasurementTexts> rows;
    for (std::string line; std::getline(sheet, line);) {
        MeasurementTexts fields = SplitFields(line);
        // Headers and blank lines would enter the fit as points at the origin.
        const bool isHeading = rows.empty() && std::ranges::all_of(fields, ReadsZero);
        if (isHeading || std::ranges::none_of(fields, HasDigit)) continue;
        for (std::string& field : fields) field = text::Format("%.2f", number::TypedDouble(field));
        rows.push_back(std::move(fields));
    }
    return rows;
}

std::optional<std::vector<MeasurementTexts>> ReadDataSheet(const std::string& path) {
    std::ifstream file(path);
    std::vector<MeasurementTexts> rows = ParseDataSheet(file);
    if (!file.eof()) return std::nullopt;
    return rows;
}

bool WriteDataSheet(const std::string& path, const std::vector<MeasurementTexts>& rows) {
    std::ofstream file(path, std::ios::binary);
    file << kHeader << kLineEnd;
    for (const MeasurementTexts& row : rows) {
        for (const std::string& cell : row) file << cell << ';';
        file << kLineEnd;
    }
    file.close();
    return !file.fail();
}
