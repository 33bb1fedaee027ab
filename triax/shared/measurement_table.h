#pragma once

#include <optional>
#include <vector>

#include "clib/ui/item.h"
#include "triax/shared/measurement.h"

// A view of the list control that holds the assistant's measurements. Rows count from 0.
class MeasurementTable {
public:
    explicit MeasurementTable(ui::Item list) : list_(list) {}

    void SetUpColumns() const;

    // Gives the new row.
    int Append(const MeasurementTexts& cells) const;
    void Remove(int row) const;
    void Clear() const;

    std::optional<int> SelectedRow() const;
    void Select(int row) const;

    std::vector<MeasurementTexts> Texts() const;
    std::vector<Measurement> Values() const;

private:
    int RowCount() const;
    std::string Cell(int row, int column) const;

    ui::Item list_;
};
