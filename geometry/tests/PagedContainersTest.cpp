/*
 * Fills fixed-size pages and the container that chains them, then checks counts, order and
 * ownership. Facets come from makeStrip, whose facet i has its first corner at x = i, so an x
 * value tells where a facet stood before it was moved. The page is tried by itself first, then the
 * container's walk into a recording sink, its append and detach, and its copies. Misuse has to
 * show up as a reported check, which an ExpectedChecks object created beforehand looks up by its
 * text.
 */
#include <geometry/PrimaryFacetContainer.h>
#include <geometry/SecondaryFacetContainer.h>
#include <support/Checks.h>
#include <support/Meshes.h>
#include <support/RecordingStream.h>

#include <gtest/gtest.h>

using namespace Velk;
using test::RecordingStream;

namespace {

// cancelAt counts calls from 1, because a call is stored before the comparison: with 2, the first
// call returns true and the second false. The default is the largest size_t, which the list does
// not reach, so nothing is cancelled.
struct Progress : ProgressListener {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
    std::size_t cancelAt = ~std::size_t(0);
    bool onProgress(std::uint64_t done, std::uint64_t total) override {
        calls.emplace_back(done, total);
        return calls.size() != cancelAt;
    }
};

std::vector<float> xs(Facet const* begin, Facet const* end) {
    std::vector<float> result;
    for (Facet const* f = begin; f != end; ++f)
        result.push_back(f->a.vertex.x);
    return result;
}

}  // namespace

TEST(SecondaryFacetContainer, StoresAllOrNothing) {
    SecondaryFacetContainer page;
    std::vector<Facet> const facets = test::makeStrip(2049);
    // 2000 + 48 fill the 2048 slots exactly, so one more facet is refused and the count stays put.
    EXPECT_TRUE(page.onFacets(facets.data(), 2000));
    EXPECT_TRUE(page.onFacets(facets.data(), 48));
    EXPECT_FALSE(page.onFacets(facets.data(), 1));
    EXPECT_FALSE(page.onOpen());
    EXPECT_EQ(page.getNumberOfFacets(), 2048u);
    EXPECT_EQ(page.getNumberOfEdges(), 3u * 2048);
    test::ExpectedChecks checks;
    page.add(facets[0]);
    EXPECT_TRUE(checks.saw("hasAvailable()", "geometry/geometry/SecondaryFacetContainer"));
    page.setSize(5000);
    EXPECT_TRUE(checks.saw("numberOfFacets <= BLOCK_SIZE"));
    EXPECT_EQ(page.getNumberOfFacets(), 2048u) << "kept within the block";
}

TEST(SecondaryFacetContainer, RemovesOneByTheLastOrARangeInOrder) {
    SecondaryFacetContainer page;
    std::vector<Facet> const facets = test::makeStrip(5);  // A B C D E at x = 0 .. 4.
    page.onFacets(facets.data(), 5);
    // The last facet fills the gap: E takes the place of C, which gives A B E D. The order
    // changes, and the old index of the last facet no longer holds.
    page.remove(2);
    EXPECT_EQ(xs(page.getBegin(), page.getEnd()), (std::vector<float>{0, 1, 4, 3}));
    page.clear();
    page.onFacets(facets.data(), 5);
    // The end of the range is exclusive: B and C go, while D and E move down and keep their order.
    page.remove(1, 3);
    EXPECT_EQ(xs(page.getBegin(), page.getEnd()), (std::vector<float>{0, 3, 4}));
    test::ExpectedChecks checks;
    // With three facets left, index 7 is out of range and the range from 2 to 1 runs backwards;
    // neither may change the count.
    page.remove(7);
    page.remove(2, 1);
    EXPECT_EQ(page.getNumberOfFacets(), 3u);
    EXPECT_TRUE(checks.saw("_begin <= _end"));
}

TEST(PrimaryFacetContainer, FillsPagesAndWalksThemWithProgress) {
    PrimaryFacetContainer container;
    std::vector<Facet> const facets = test::makeStrip(5000);
    EXPECT_TRUE(container.onFacets(facets.data(), 5000));
    RecordingStream sink;
    Progress progress;
    EXPECT_TRUE(container.traverse(&sink, &progress));
    EXPECT_EQ(sink.batchSizes, (std::vector<std::uint64_t>{2048, 2048, 904}));
    using Call = std::pair<std::uint64_t, std::uint64_t>;
    // Progress is reported once before the first page and once after each page, with the running
    // sum: 0, 2048, 4096, 5000.
    EXPECT_EQ(progress.calls, (std::vector<Call>{{0, 5000}, {2048, 5000}, {4096, 5000}, {5000, 5000}}));
    EXPECT_EQ(sink.events.back(), "close");

    Progress cancelling;
    // The second call comes after the first page, so exactly one batch has gone out by then. A
    // cancelled walk returns false and does not close the sink.
    cancelling.cancelAt = 2;
    RecordingStream second;
    EXPECT_FALSE(container.traverse(&second, &cancelling));
    EXPECT_EQ(second.batchSizes.size(), 1u);
    EXPECT_EQ(second.count("close"), 0u);

    PrimaryFacetContainer empty;
    empty.setOpenClose(false);
    RecordingStream nothing;
    Progress once;
    EXPECT_TRUE(empty.traverse(&nothing, &once));
    EXPECT_TRUE(nothing.events.empty());
    EXPECT_EQ(once.calls, (std::vector<Call>{{0, 0}}));
}

TEST(PrimaryFacetContainer, AppendsTopsUpTheLastPageAndDetachesTheFirst) {
    std::vector<Facet> const facets = test::makeStrip(2018);
    PrimaryFacetContainer container;
    container.onFacets(facets.data(), 2018);  // 30 free slots in the only page.
    auto* page = new SecondaryFacetContainer();
    page->onFacets(facets.data(), 100);
    // The container takes over the page. Its first 30 facets fill the free slots, and the other 70
    // stay in it as the new last page, which is why the raw pointer may still be read here.
    container.append(page);
    EXPECT_EQ(container.getNumberOfFacets(), 2118u);
    EXPECT_EQ(page->getNumberOfFacets(), 70u) << "the rest, moved to the front";
    EXPECT_EQ(page->getBegin()->a.vertex.x, 30.0f);
    auto* small = new SecondaryFacetContainer();
    small->onFacets(facets.data(), 5);
    // 70 + 5 fit into one page, so `small` must not be touched after this call.
    container.append(small);  // Fits into the last page and is deleted.
    EXPECT_EQ(container.getNumberOfFacets(), 2123u);
    container.add(facets[0]);
    EXPECT_EQ(container.getNumberOfFacets(), 2124u);

    // Detaching hands the page to the caller, who has to delete it. What remains is 70 + 5 + 1 =
    // 76 facets.
    SafePointer<SecondaryFacetContainer> const first = container.detach();
    ASSERT_TRUE(first.isValid());
    EXPECT_EQ(first->getNumberOfFacets(), 2048u);
    EXPECT_EQ(container.getNumberOfFacets(), 76u);
    delete first.getPointer();

    test::ExpectedChecks checks;
    EXPECT_THROW(container.append(SafePointer<SecondaryFacetContainer>()), NullPointerException);
    EXPECT_TRUE(checks.saw("secondary.isValid()", "geometry/geometry/PrimaryFacetContainer"));
    container.clear();
    EXPECT_FALSE(container.detach().isValid());
}

TEST(PrimaryFacetContainer, CopiesOwnTheirPages) {
    PrimaryFacetContainer container;
    std::vector<Facet> const facets = test::makeStrip(3000);
    container.onFacets(facets.data(), 3000);
    PrimaryFacetContainer copy(container);
    // Clearing the source first shows that the copy has pages of its own: a shared page would be
    // gone before the walk below.
    container.clear();
    EXPECT_EQ(copy.getNumberOfFacets(), 3000u);
    RecordingStream sink;
    EXPECT_TRUE(copy.traverse(&sink, nullptr));
    EXPECT_EQ(sink.facets.size(), 3000u);
}
