#include "triax/shared/measurement_table.h"

#include <commctrl.h>

#include <algorithm>

#include "clib/com/handle.h"
#include "clib/number.h"

namespace {

struct Column {
    const char* header;
    int width;  // in twips
};

constexpr Column kColumns[] = {{"Pos", 800}, {"Channel", 800}, {"Lambda [nm]", 1200}};

constexpr int kTwipsPerInch = 1440;

// A list's own first column is always aligned left, so it stays empty and has no width.
constexpr int kFirstColumn = 1;

// Holds any double in fixed notation.
constexpr int kMaxCellLength = 400;

// Twips are a length on the screen, whatever font the dialog has.
int ScreenPixelsPerInch() {
    const com::ScreenDevice screen(GetDC(nullptr));
    return GetDeviceCaps(screen.get(), LOGPIXELSX);
}

WPARAM Index(int index) {
    return static_cast<WPARAM>(index);
}

}  // namespace

void MeasurementTable::SetUpColumns() const {
    list_.Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    LVCOLUMNA placeholder{.mask = LVCF_WIDTH};
    list_.Send(LVM_INSERTCOLUMNA, 0, &placeholder);
    const int pixelsPerInch = ScreenPixelsPerInch();
    for (int index = kFirstColumn; const Column& column : kColumns) {
        std::string header = column.header;
        LVCOLUMNA description{.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT,
                              .fmt = LVCFMT_RIGHT,
                              .cx = MulDiv(column.width, pixelsPerInch, kTwipsPerInch),
                              .pszText = header.data()};
        list_.Send(LVM_INSERTCOLUMNA, Index(index++), &description);
    }
}

int MeasurementTable::RowCount() const {
    return static_cast<int>(list_.Send(LVM_GETITEMCOUNT));
}

int MeasurementTable::Append(const MeasurementTexts& cells) const {
    const int row = RowCount();
    LVITEMA item{.iItem = row};
    list_.Send(LVM_INSERTITEMA, 0, &item);
    item.iSubItem = kFirstColumn;
    for (std::string cell : cells) {
        item.pszText = cell.data();
        list_.Send(LVM_SETITEMTEXTA, Index(row), &item);
        ++item.iSubItem;
    }
    return row;
}

void MeasurementTable::Remove(int row) const {
    list_.Send(LVM_DELETEITEM, Index(row));
    if (RowCount() > 0) Select(std::min(row, RowCount() - 1));
}

void MeasurementTable::Clear() const {
    list_.Send(LVM_DELETEALLITEMS);
}

std::optional<int> MeasurementTable::SelectedRow() const {
    const int row = static_cast<int>(list_.Send(LVM_GETNEXTITEM, Index(-1), LVNI_SELECTED));
    return row >= 0 ? std::optional(row) : std::nullopt;
}

void MeasurementTable::Select(int row) const {
    constexpr UINT kCurrent = LVIS_SELECTED | LVIS_FOCUSED;
    LVITEMA item{.state = kCurrent, .stateMask = kCurrent};
    list_.Send(LVM_SETITEMSTATE, Index(row), &item);
    list_.Send(LVM_ENSUREVISIBLE, Index(row));
}

std::string MeasurementTable::Cell(int row, int column) const {
    std::array<char, kMaxCellLength + 1> text{};
    LVITEMA item{
        .iSubItem = kFirstColumn + column, .pszText = text.data(), .cchTextMax = kMaxCellLength};
    list_.Send(LVM_GETITEMTEXTA, Index(row), &item);
    return text.data();
}

std::vector<MeasurementTexts> MeasurementTable::Texts() const {
    std::vector<MeasurementTexts> rows;
    for (int row = 0, count = RowCount(); row < count; ++row) {
        rows.push_back({Cell(row, 0), Cell(row, 1), Cell(row, 2)});
    }
    return rows;
}

std::vector<Measurement> MeasurementTable::Values() const {
    std::vector<Measurement> rows;
    for (const auto& [position, channel, wavelength] : Texts()) {
        rows.push_back({number::LeadingDouble(position), number::LeadingDouble(channel),
                        number::LeadingDouble(wavelength)});
    }
    return rows;
}
