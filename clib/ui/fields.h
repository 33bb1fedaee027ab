#pragma once

#include <windows.h>

#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clib/ui/item.h"

namespace ui {

struct Range {
    int min = INT_MIN;
    int max = INT_MAX;
};

// The upper end of the fields that have no natural one.
inline constexpr int kFieldLimit = 1'000'000'000;

// What a floating-point field takes for its decimal mark. Where a field allows the comma, the first
// one counts as the point; elsewhere the standard check holds, and "1,5" is no number.
enum class Decimal { Point, PointOrComma };

// The ties between a dialog's controls and its members, in the order in which they are checked.
class Fields {
public:
    struct Complaint {
        Item item;
        std::string message;
    };

    explicit Fields(HWND dialog) : dialog_(dialog) {}

    void Number(int id, int& value, Range range = {});
    void Number(int id, double& value, Decimal decimal = Decimal::Point);
    void Check(int id, bool& value);
    void Text(int id, std::string& value);

    void Write() const;

    // Changes no member unless every field passes; otherwise tells of the first that does not.
    std::optional<Complaint> Read() const;

private:
    struct Field {
        Item item;
        std::function<void(const Item&)> write;
        std::function<void(const Item&)> read;
        std::function<std::string(const Item&)> complain;  // gives the empty text for a good value
    };

    Item ItemOf(int id) const { return Item(GetDlgItem(dialog_, id)); }

    HWND dialog_;
    std::vector<Field> fields_;
};

}  // namespace ui
