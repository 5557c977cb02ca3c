/*
 * Keeps the placed points and the triangles that index them, and finds which triangle holds a new
 * point. The constructor seeds one triangle over points 0, 1 and 2; `place` drops exact
 * duplicates, appends the point and hands it to `findSimplex`, which tries the cached triangle
 * first and then walks the list. The list owns its triangles through raw pointers, and `cached` is
 * null or borrows one of them, so code that deletes or replaces the list must reset `cached` as
 * well.
 */
#include <geometry/DelaunayTriangulator.h>
#include <platform/system/Debug.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace Velk {

bool DelaunayTriangulator::Simplex::hasNode(int node) const noexcept {
    return std::any_of(nodes.begin(), nodes.end(), [&](std::uint32_t n) { return static_cast<int>(n) == node; });
}

int DelaunayTriangulator::Simplex::getNextNode(int node) const noexcept {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // The index wraps round: in {0, 1, 2} the node after 2 is 0.
        if (static_cast<int>(nodes[i]) == node) return static_cast<int>(nodes[(i + 1) % nodes.size()]);
    }
    return -1;
}

DelaunayTriangulator::DelaunayTriangulator(Vector2D const& a, Vector2D const& b, Vector2D const& c) {
    VELK_CHECK((a != b) && (b != c));
    // Twice the signed area of the triangle. For (0,0), (1,0), (0,1) it is 1 and the order stays;
    // with the last two swapped it is -1 and they are swapped back.
    double const turn = (b.getX() - a.getX()) * (c.getY() - a.getY()) - (b.getY() - a.getY()) * (c.getX() - a.getX());
    points = turn > 0 ? std::vector<Vector2D>{a, b, c} : std::vector<Vector2D>{a, c, b};
    cached = new Simplex({0, 1, 2});
    simplices.push_back(cached);
}

DelaunayTriangulator::DelaunayTriangulator(DelaunayTriangulator const& other) : points(other.points) {
    for (Simplex const* simplex : other.simplices) {
        simplices.push_back(new Simplex(*simplex));
        // The cache must point at this object's own clone, since the other object deletes its
        // triangles itself.
        if (simplex == other.cached) cached = simplices.back();
    }
}

DelaunayTriangulator& DelaunayTriangulator::operator=(DelaunayTriangulator const& other) {
    if (this == &other) return *this;
    // The deep copy comes before `release`, so an allocation that throws while copying leaves this
    // object unchanged.
    DelaunayTriangulator copy(other);
    release();
    points = std::move(copy.points);
    simplices = std::move(copy.simplices);
    cached = std::exchange(copy.cached, nullptr);
    return *this;
}

DelaunayTriangulator::~DelaunayTriangulator() { release(); }

void DelaunayTriangulator::release() {
    for (Simplex* simplex : simplices)
        delete simplex;
    simplices.clear();
    cached = nullptr;
}

void DelaunayTriangulator::place(Vector2D const& point) {
    if (std::find(points.begin(), points.end(), point) != points.end()) return;
    points.push_back(point);
    Simplex* const found = findSimplex(point);
    VELK_CHECK_TEXT(found != nullptr, "simplex");
    if (found != nullptr) cached = nullptr;
}

void DelaunayTriangulator::place(std::vector<Vector2D> const& points_) {
    for (Vector2D const& point : points_)
        place(point);
}

DelaunayTriangulator::Simplex* DelaunayTriangulator::findSimplex(Vector2D const& point) {
    if (cached != nullptr && doesSimplexContain(cached, point)) return cached;
    for (Simplex* simplex : simplices) {
        if (doesSimplexContain(simplex, point)) return simplex;
    }
    return nullptr;
}

bool DelaunayTriangulator::doesSimplexContain(Simplex const* simplex, Vector2D const& point) const {
    VELK_CHECK(simplex);
    if (simplex == nullptr) return false;
    // Even-odd crossings of a ray to the right, each edge half-open at its upper end.
    std::vector<std::uint32_t> const& nodes = simplex->getNodes();
    bool inside = false;
    double const x = point.getX(), y = point.getY();
    for (std::size_t i = 0, j = nodes.size() - 1; i < nodes.size(); j = i++) {
        Vector2D const& pi = points[nodes[i]];
        Vector2D const& pj = points[nodes[j]];
        double const xi = pi.getX(), yi = pi.getY(), xj = pj.getX(), yj = pj.getY();
        // Edges that do not cross the height y are skipped, horizontal ones among them, so yj - yi
        // is not zero below.
        if ((yi > y) == (yj > y)) continue;
        double const lhs = (x - xi) * (yj - yi), rhs = (xj - xi) * (y - yi);
        // Tests whether x lies left of the crossing without dividing by yj - yi; multiplying by a
        // negative difference turns the comparison round. With corners (0,0), (4,0), (0,4) and
        // point (1,1), the slanted edge gives -4 > -12 and toggles, the left edge gives 4 < 0 and
        // does not, so the point is inside.
        if (yj - yi > 0 ? lhs < rhs : lhs > rhs) inside = !inside;
    }
    return inside;
}

Vector2D const& DelaunayTriangulator::getPoint(std::uint32_t index) const { return points[index]; }

bool DelaunayTriangulator::hasSimplex(Simplex const* simplex) const {
    return std::find(simplices.begin(), simplices.end(), simplex) != simplices.end();
}

DelaunayTriangulator::Simplex* DelaunayTriangulator::findNeighbor(Simplex const* simplex, int node) const {
    VELK_CHECK(simplex->hasNode(node));
    int const nextNode = simplex->getNextNode(node);
    VELK_CHECK(nextNode >= 0);
    for (Simplex* candidate : simplices) {
        if (candidate->getNextNode(nextNode) == node) return candidate;
    }
    return nullptr;
}

DelaunayTriangulator::Simplex* DelaunayTriangulator::getNeighbor(Simplex*, int) const { return nullptr; }

}  // namespace Velk
