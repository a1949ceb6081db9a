// SPDX-License-Identifier: MIT
// The names of the files the player saves for the user (F12's screenshots, the photos): one form
// for both, and names that sort as the times they were taken.

#include "LocalTime.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::tm at(int year, int month, int day, int hour, int minute, int second) {
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    return when;
}

TEST(SavedFileStem, WritesTheDateAndTimeWithLeadingZeros) {
    const struct {
        std::tm when;
        const char* stem;
    } cases[] = {
        {at(2026, 12, 23, 12, 0, 0), "plumtwiggle-2026-12-23-120000"},
        {at(2027, 1, 2, 3, 4, 5), "plumtwiggle-2027-01-02-030405"},
        {at(2026, 9, 30, 23, 59, 59), "plumtwiggle-2026-09-30-235959"},
        {at(2028, 2, 29, 0, 0, 9), "plumtwiggle-2028-02-29-000009"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktop::savedFileStem(c.when), c.stem);
}

// A file manager lists the files by name: that must be the order they were taken in, across a
// minute, an hour, a day, a month and a year, with one- and two-digit fields side by side.
TEST(SavedFileStem, NamesSortAsTheirTimes) {
    const std::vector<std::tm> chronological = {
        at(2026, 9, 9, 9, 9, 9),      at(2026, 9, 9, 9, 9, 10), at(2026, 9, 9, 9, 10, 0),
        at(2026, 9, 9, 10, 0, 0),     at(2026, 9, 10, 0, 0, 0), at(2026, 10, 1, 0, 0, 0),
        at(2026, 12, 31, 23, 59, 59), at(2027, 1, 1, 0, 0, 0),  at(2027, 1, 1, 0, 0, 1),
    };
    std::vector<std::string> names;
    for (const std::tm& when : chronological)
        names.push_back(desktop::savedFileStem(when) + ".png");
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, names);
}

} // namespace
