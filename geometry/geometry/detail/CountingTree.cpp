/*
 * A binary indexed tree: sums[j] counts the flagged positions among the last (j & -j) before j, so
 * updates climb and prefix sums descend by the lowest set bit.
 */
#include <geometry/detail/CountingTree.h>

namespace Velk::detail {

CountingTree::CountingTree(std::size_t size, bool flagged) : sums(size + 1, 0), flags(size, false) {
    while (highestBit * 2 <= size)
        highestBit *= 2;
    if (!flagged) return;
    for (std::size_t i = 0; i < size; ++i)
        set(i, true);
}

void CountingTree::set(std::size_t i, bool flagged) noexcept {
    // Repeating a state must change nothing, or the sums would drift from the flags.
    if (flags[i] == flagged) return;
    flags[i] = flagged;
    if (flagged) {
        ++total;
        for (std::size_t j = i + 1; j < sums.size(); j += j & (~j + 1))
            ++sums[j];
    } else {
        --total;
        for (std::size_t j = i + 1; j < sums.size(); j += j & (~j + 1))
            --sums[j];
    }
}

std::size_t CountingTree::getCountBelow(std::size_t i) const noexcept {
    std::size_t count = 0;
    for (std::size_t j = i; j > 0; j -= j & (~j + 1))
        count += sums[j];
    return count;
}

std::size_t CountingTree::findKth(std::size_t k) const noexcept {
    std::size_t position = 0;
    // With 1, 4 and 6 flagged of 8 and k = 2, step 4 skips one flag, later steps skip none, and 4
    // is returned.
    for (std::size_t step = highestBit; step > 0; step /= 2) {
        if (position + step < sums.size() && sums[position + step] < k) {
            position += step;
            k -= sums[position];
        }
    }
    return position;
}

}  // namespace Velk::detail
