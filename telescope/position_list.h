#pragma once

#include <optional>
#include <string>

#include "clib/ini_helper.h"
#include "telescope/axes.h"

// The named positions in the settings, numbered from 1. Names match exactly, and of two equal ones
// the first counts. Nothing is kept here, because other objects work on the same list.
class PositionList {
public:
    // The helper's current section is the telescope's.
    explicit PositionList(CIniHelper& settings) : settings_(settings) {}

    // Empty for a number outside the list.
    std::string Name(int number) const;
    std::optional<PerAxis<int>> Find(const std::string& name) const;

    // A known name keeps its place. False when the store declines a write.
    bool Store(const std::string& name, const PerAxis<int>& position);
    void Remove(const std::string& name);

private:
    int Count() const;
    std::optional<int> NumberOf(const std::string& name, int count) const;
    bool CopyEntry(int from, int to);

    CIniHelper& settings_;
};
