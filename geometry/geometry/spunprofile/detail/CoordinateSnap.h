#pragma once
// Values in use along one coordinate: a new value within `reach` of one in use takes that value,
// the nearest one when there are two. Values are kept in buckets as wide as the reach, so a bucket
// holds at most one, and a lookup reads three buckets.

#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace Velk::detail {

class CoordinateSnap {
public:
    /// At most `capacity` values are remembered; later new values are returned as they are.
    CoordinateSnap(double reach_, std::size_t capacity_) : reach(reach_), capacity(capacity_) {}

    void clear() { used.clear(); }
    /// `value` or the value in use nearest to it within the reach.
    double snap(double value) {
        if (!(reach > 0) || !std::isfinite(value)) return value;
        double const scaled = std::floor(value / reach);
        if (!(std::fabs(scaled) < 9e15)) return value;
        auto const bucket = static_cast<std::int64_t>(scaled);
        double best = value, bestGap = reach;
        bool found = false;
        for (std::int64_t k = bucket - 1; k <= bucket + 1; ++k) {
            auto const it = used.find(k);
            if (it == used.end()) continue;
            double const gap = std::fabs(it->second - value);
            if (gap > reach || (found && gap >= bestGap)) continue;
            best = it->second;
            bestGap = gap;
            found = true;
        }
        if (!found && used.size() < capacity) used.emplace(bucket, value);
        return best;
    }

private:
    double reach;
    std::size_t capacity;
    std::unordered_map<std::int64_t, double> used;
};

}  // namespace Velk::detail
