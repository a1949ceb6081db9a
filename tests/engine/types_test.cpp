// SPDX-License-Identifier: MIT
#include "engine/Types.h"

#include <gtest/gtest.h>

using engine::Rect;
using engine::Vec2;

TEST(Rect, EmptyRectangleContainsAndMeetsNothing) {
    const Rect zero{100, 100, 0, 0};
    // Edges are inclusive, so only the zero size keeps its own corner, and the larger rectangle
    // around it, from counting.
    EXPECT_FALSE(zero.containsPoint({100, 100}));
    EXPECT_FALSE(zero.intersectsRect(Rect{0, 0, 200, 200}));
    EXPECT_TRUE((Rect{0, 0, 10, 10}).containsPoint({10, 10})) << "edges are inside";
}
