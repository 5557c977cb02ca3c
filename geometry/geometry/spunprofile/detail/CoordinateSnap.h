#pragma once
// Values in use along one coordinate: a new value within `reach` of one in use takes that value,
// the nearest one when there are two. Values are kept in buckets as wide as the reach, so a bucket
// holds at most one, and a lookup reads three buckets.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace Velk::detail {

class CoordinateSnap {
public:
    /// At most `capacity` values are remembered; later new values are returned as they are.
    CoordinateSnap(double reach_, std::size_t capacity_) : reach(reach_), capacity(capacity_) {}

    void clear() {
        used.clear();
        recents.assign(RECENT, Recent{});
    }
    /// `value` or the value in use nearest to it within the reach. A value met again recently gets the
    /// answer it got then, so that a corner shared by facets lands in one place.
    double snap(double value) {
        if (!(reach > 0) || !std::isfinite(value)) return value;
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        Recent& recent = recents[(bits ^ (bits >> 29) ^ (bits >> 41)) & (RECENT - 1)];
        if (recent.used && recent.value == value) return recent.result;
        double const result = lookUp(value);
        recent = {value, result, true};
        return result;
    }

private:
    static constexpr std::size_t RECENT = 4096;
    struct Recent {
        double value = 0;
        double result = 0;
        bool used = false;
    };

    double lookUp(double value) {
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

    std::vector<Recent> recents = std::vector<Recent>(RECENT);
    double reach;
    std::size_t capacity;
    std::unordered_map<std::int64_t, double> used;
};

}  // namespace Velk::detail
