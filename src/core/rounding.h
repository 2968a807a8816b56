#pragma once
// Halves to even, the rounding every shown whole number uses: 12.5 gives 12,
// 13.5 gives 14. nearbyint under the default rounding mode is exactly that.
#include <cmath>

namespace cellora {

inline double round_half_even(double value) {
    return std::nearbyint(value) + 0.0; // + 0.0 turns -0 into 0
}

} // namespace cellora
