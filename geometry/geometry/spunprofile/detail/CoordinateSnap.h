#pragma once
// Values in use along one coordinate: a new value within `reach` of one in use takes that value, else
// it comes into use itself. Values in use lie more than the reach apart, so buckets as wide as the
// reach hold one each and a lookup reads three. Where two values in use are within reach, the one
// that came into use first is taken: a value that came later cannot change the answer for a value
// met before, so a corner shared by facets lands in one place however much comes between.

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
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

    double lookUp(double value) {
        double const scaled = std::floor(value / reach);
        if (!(std::fabs(scaled) < 9e15)) return value;
        auto const bucket = static_cast<std::int64_t>(scaled);
        Slot const* best = nullptr;
        for (std::int64_t k = bucket - 1; k <= bucket + 1; ++k) {
            Slot const* const found = find(k);
            if (!found || std::fabs(found->value - value) > reach) continue;
            if (!best || found->order < best->order) best = found;
        }
        if (best) return best->value;
        add({bucket, value, count++});
        return value;
    }

    /// One value in use, under its bucket; open addressing over a power of two of slots, at most three
    /// quarters full, where a node-based map would divide by a prime and chase a pointer per bucket.
    struct Slot {
        std::int64_t bucket;
        double value;
        std::uint64_t order;
    };
    static constexpr std::int64_t FREE = INT64_MIN;

    static std::size_t hashOf(std::int64_t bucket) noexcept {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(bucket) * 0x9E3779B97F4A7C15ull) >> 20);
    }

    Slot const* find(std::int64_t bucket) const noexcept {
        if (slots.empty()) return nullptr;
        std::size_t const mask = slots.size() - 1;
        for (std::size_t i = hashOf(bucket) & mask; slots[i].bucket != FREE; i = (i + 1) & mask)
            if (slots[i].bucket == bucket) return &slots[i];
        return nullptr;
    }

    void add(Slot const& slot) {
        if (4 * (taken + 1) > 3 * slots.size()) grow();
        std::size_t const mask = slots.size() - 1;
        std::size_t i = hashOf(slot.bucket) & mask;
        while (slots[i].bucket != FREE)
            i = (i + 1) & mask;
        slots[i] = slot;
        ++taken;
    }

    void grow() {
        std::vector<Slot> old = std::move(slots);
        slots.assign(old.empty() ? 1024 : 2 * old.size(), Slot{FREE, 0, 0});
        taken = 0;
        for (Slot const& s : old)
            if (s.bucket != FREE) add(s);
    }

    std::vector<Recent> recents = std::vector<Recent>(RECENT);
    double reach;
    std::uint64_t count = 0;
    std::size_t taken = 0;
    std::vector<Slot> slots;
};

}  // namespace Velk::detail
