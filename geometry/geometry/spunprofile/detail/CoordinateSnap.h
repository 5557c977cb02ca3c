#pragma once
// Values in use along one coordinate: a new value within `reach` of one in use takes that value, else
// it comes into use itself. Values in use lie more than the reach apart, so buckets as wide as the
// reach hold one each and a lookup reads three. Where two values in use are within reach, the one
// that came into use first is taken: a value that came later cannot change the answer for a value
// met before, so a corner shared by facets lands in one place however much comes between.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace Velk::detail {

class CoordinateSnap {
public:
    explicit CoordinateSnap(double reach_) : reach(reach_) {}

    /// `value`, or the value in use within the reach that came into use first.
    double snap(double value) {
        if (!(reach > 0) || !std::isfinite(value)) return value;
        std::uint64_t bits = 0;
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
    struct Used {
        double value;
        std::uint64_t order;
    };

    double lookUp(double value) {
        double const scaled = std::floor(value / reach);
        if (!(std::fabs(scaled) < 9e15)) return value;
        auto const bucket = static_cast<std::int64_t>(scaled);
        Used const* best = nullptr;
        for (std::int64_t k = bucket - 1; k <= bucket + 1; ++k) {
            auto const it = used.find(k);
            if (it == used.end() || std::fabs(it->second.value - value) > reach) continue;
            if (!best || it->second.order < best->order) best = &it->second;
        }
        if (best) return best->value;
        used.emplace(bucket, Used{value, count++});
        return value;
    }

    std::vector<Recent> recents = std::vector<Recent>(RECENT);
    double reach;
    std::uint64_t count = 0;
    std::unordered_map<std::int64_t, Used> used;
};

}  // namespace Velk::detail
