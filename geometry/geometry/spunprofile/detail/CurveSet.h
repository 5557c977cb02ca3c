/*
 * Recognises repeated curves by a key of their coordinates and arc flag, hashed to a slot and
 * probed linearly from there, until the limit wipes the table.
 */
#pragma once
// The curves inserted so far, exactly as given, in an open-addressing table: a repeat adds nothing.

#include <geometry/spunprofile/detail/Curves.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace Velk::detail {

class CurveSet {
public:
    /// Whether the curve is new; it is remembered then. Past `limit` curves everything is forgotten.
    bool insert(Curve const& k, std::size_t limit) {
        // Tested before the lookup, so at the limit even a repeat empties the table and counts as
        // new.
        if (count >= limit) clear();
        // Keeps at least half the slots free, so the probe below ends: with 1024 slots, a call at
        // 512 curves doubles them.
        if (2 * (count + 1) > slots.size()) grow();
        Key const key = keyOf(k);
        std::size_t i = hashOf(key) & (slots.size() - 1);
        while (slots[i].used) {
            if (slots[i].key == key) return false;
            i = (i + 1) & (slots.size() - 1);
        }
        slots[i] = {key, true};
        ++count;
        return true;
    }
    void clear() {
        slots.clear();
        count = 0;
    }
    std::size_t size() const noexcept { return count; }

private:
    struct Key {
        double v[6];
        bool arc;
        bool operator==(Key const& o) const noexcept {
            for (int k = 0; k < 6; ++k)
                if (v[k] != o.v[k]) return false;
            return arc == o.arc;
        }
    };
    struct Slot {
        Key key;
        bool used = false;
    };

    // Base, index and orientation stay out of the key; the same piece given from b to a has
    // another key.
    static Key keyOf(Curve const& k) {
        return {{k.a.getX(), k.a.getY(), k.b.getX(), k.b.getY(), k.c.getX(), k.c.getY()}, k.arc};
    }
    static std::size_t hashOf(Key const& key) {
        std::uint64_t h = key.arc ? 0x51ED27u : 0x9E3779B9u;
        for (double d : key.v) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &d, sizeof bits);
            // 0.0 and -0.0 are equal as keys but differ in bits; without this a repeat could be
            // missed.
            if (d == 0) bits = 0;
            h = (h ^ bits) * 0x100000001B3ull;
            h ^= h >> 29;
        }
        return static_cast<std::size_t>(h);
    }
    void grow() {
        std::vector<Slot> old = std::move(slots);
        slots.assign(old.empty() ? 1024 : 2 * old.size(), Slot{});
        count = 0;
        for (Slot const& s : old) {
            if (!s.used) continue;
            // The old keys are distinct, so the first free slot will do without comparing.
            std::size_t i = hashOf(s.key) & (slots.size() - 1);
            while (slots[i].used)
                i = (i + 1) & (slots.size() - 1);
            slots[i] = s;
            ++count;
        }
    }

    std::vector<Slot> slots;
    std::size_t count = 0;
};

}  // namespace Velk::detail
