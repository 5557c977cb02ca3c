#pragma once
// Counts of flagged positions 0 to n - 1 under flips, with prefix sums and the search for the k-th
// flagged position, each in logarithmic time.

#include <cstdint>
#include <vector>

namespace Velk::detail {

class CountingTree {
public:
    /// Every position flagged when `flagged`, none otherwise.
    CountingTree(std::size_t size, bool flagged);

    bool isFlagged(std::size_t i) const noexcept { return flags[i]; }
    void set(std::size_t i, bool flagged) noexcept;
    std::size_t getTotal() const noexcept { return total; }
    /// Flagged positions below `i`.
    std::size_t getCountBelow(std::size_t i) const noexcept;
    /// The position of the k-th flagged one, k counted from 1; k is at most the total.
    std::size_t findKth(std::size_t k) const noexcept;

private:
    std::vector<std::uint32_t> sums;
    std::vector<bool> flags;
    std::size_t total = 0;
    std::size_t highestBit = 1;
};

}  // namespace Velk::detail
