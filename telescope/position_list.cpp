#include "telescope/position_list.h"

#include <algorithm>

#include "clib/text.h"

namespace {

constexpr char kCountKey[] = "NLocations";

std::string NameKey(int number) {
    return text::Format("Location%d", number);
}

std::string PositionKey(Axis axis, int number) {
    return AxisKey(axis, text::Format("%d", number));
}

}  // namespace

std::string PositionList::Name(int number) const {
    return number >= 1 && number <= Count() ? settings_.GetText(NameKey(number), "") : "";
}

std::optional<PerAxis<int>> PositionList::Find(const std::string& name) const {
    const std::optional<int> number = NumberOf(name, Count());
    if (!number) return std::nullopt;
    PerAxis<int> position{};
    for (const Axis axis : kAxes) position[axis] = settings_.GetInt(PositionKey(axis, *number), 0);
    return position;
}

bool PositionList::Store(const std::string& name, const PerAxis<int>& position) {
    const int count = Count();
    const std::optional<int> known = NumberOf(name, count);
    const int number = known ? *known : count + 1;
    const auto writeAxis = [&](Axis axis) {
        return settings_.WriteInt(PositionKey(axis, number), position[axis]);
    };
    // The count comes last, so that a new entry is listed only when it is whole.
    return settings_.WriteString(NameKey(number), name) && std::ranges::all_of(kAxes, writeAxis) &&
           settings_.WriteInt(kCountKey, std::max(count, number));
}

void PositionList::Remove(const std::string& name) {
    const int count = Count();
    const std::optional<int> removed = NumberOf(name, count);
    if (!removed) return;
    for (int number = *removed; number < count; ++number) {
        // Lowering the count after a declined copy would lose the last entry instead.
        if (!CopyEntry(number + 1, number)) return;
    }
    settings_.WriteInt(kCountKey, count - 1);
}

int PositionList::Count() const {
    return std::max(settings_.GetInt(kCountKey, 0), 0);
}

std::optional<int> PositionList::NumberOf(const std::string& name, int count) const {
    for (int index = 0; index < count; ++index) {
        if (settings_.GetText(NameKey(index + 1), "") == name) return index + 1;
    }
    return std::nullopt;
}

bool PositionList::CopyEntry(int from, int to) {
    const auto copy = [&](const std::string& source, const std::string& destination) {
        return settings_.WriteString(destination, settings_.GetText(source, ""));
    };
    const auto copyAxis = [&](Axis axis) {
        return copy(PositionKey(axis, from), PositionKey(axis, to));
    };
    // The name comes last: a half-made copy that had it would be found before the whole entry.
    return std::ranges::all_of(kAxes, copyAxis) && copy(NameKey(from), NameKey(to));
}
