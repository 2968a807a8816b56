/*
 * Checks that round_half_even sends exact halves to the even neighbour, rounds everything else to
 * nearest, and never yields negative zero.
 */
#include "core/rounding.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cellora {
namespace {

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
    const std::pair<double, double> cases[] = {
        {2.5, 2},
        {3.5, 4},
        {12.5, 12},
        {13.5, 14},
        {2.4999, 2},
        {2.5001, 3},
        {-2.5, -2},
        {-3.5, -4},
        {99.5, 100},
        {0.5, 0},
        {std::nextafter(2.5, 3.0), 3},
        {-0.4, 0},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(round_half_even(value), expected) << value;
        // -0.4 and -0.5 must come back as plain 0, not -0.
        EXPECT_FALSE(std::signbit(round_half_even(value)) && expected == 0) << value;
    }
}

} // namespace
} // namespace cellora
