// SPDX-License-Identifier: MIT
#pragma once
// The median of a benchmark's samples: the middle one once sorted (the upper of the two middle
// ones for an even count).

#include <algorithm>
#include <vector>

namespace bench {

inline double median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

} // namespace bench
