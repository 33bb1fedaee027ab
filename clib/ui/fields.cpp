#include "clib/ui/fields.h"

#include "clib/number.h"
#include "clib/text.h"

namespace ui {
namespace {

std::optional<double> DoubleOf(const Item& item, Decimal decimal) {
    const std::string typed = item.Text();
    return number::WholeDouble(decimal == Decimal::PointOrComma ? number::WithDecimalPoint(typed)
                                                                : typed);
}

std::string CheckInt(const Item& item, Range range) {
    const std::optional<int> value = number::WholeInt(item.Text());
    if (!value) return "Please enter an integer.";
    if (*value >= range.min && *value <= range.max) return {};
    return text::Format("Please enter an integer between %d and %d.", range.min, range.max);
}

}  // namespace

void Fields::Number(int id, int& value, Range range) {
    fields_.push_back({ItemOf(id),
                       [&value](const Item& item) { item.SetText(text::Format("%d", value)); },
                       [&value](const Item& item) { value = number::LeadingInt(item.Text()); },
                       [range](const Item& item) { return CheckInt(item, range); }});
}

void Fields::Number(int id, double& value, Decimal decimal) {
    fields_.push_back(
        {ItemOf(id), [&value](const Item& item) { item.SetText(text::Format("%.15g", value)); },
         [&value, decimal](const Item& item) { value = DoubleOf(item, decimal).value(); },
         [decimal](const Item& item) {
             return DoubleOf(item, decimal) ? "" : "Please enter a number.";
         }});
}

void Fields::Check(int id, bool& value) {
    fields_.push_back({ItemOf(id), [&value](const Item& item) { item.SetChecked(value); },
                       [&value](const Item& item) { value = item.IsChecked(); }});
}

void Fields::Text(int id, std::string& value) {
    fields_.push_back({ItemOf(id), [&value](const Item& item) { item.SetText(value); },
                       [&value](const Item& item) { value = item.Text(); }});
}

void Fields::Write() const {
    for (const Field& field : fields_) field.write(field.item);
}

std::optional<Fields::Complaint> Fields::Read() const {
    for (const Field& field : fields_) {
        const std::string message = field.complain ? field.complain(field.item) : "";
        if (!message.empty()) return Complaint{field.item, message};
    }
    for (const Field& field : fields_) field.read(field.item);
    return std::nullopt;
}

}  // namespace ui
