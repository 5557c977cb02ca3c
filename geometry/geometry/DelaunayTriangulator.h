#pragma once
// The starting structure of an incremental planar triangulation: the points placed so far and
// the triangles over them, beginning with one seed triangle.
//
// It only locates points. Each placed point is stored and the triangle that holds it is found,
// but no triangle is split and no edge flipped: the seed stays the only triangle, and nothing is
// handed out. A point outside the seed is stored all the same and reported by the check "simplex".

#include <geometry/Export.h>
#include <platform/math/Vector2D.h>

#include <cstdint>
#include <list>
#include <vector>

namespace Velk {

class VELK_GEOMETRY_EXPORT DelaunayTriangulator {
public:
    /// A triangle by the indices of its corners among the points, counterclockwise.
    class VELK_GEOMETRY_EXPORT Simplex {
    public:
        Simplex() = default;
        explicit Simplex(std::vector<std::uint32_t> nodes_) : nodes(std::move(nodes_)) {}

        std::vector<std::uint32_t> const& getNodes() const noexcept { return nodes; }
        bool hasNode(int node) const noexcept;
        /// The node after `node`, going round; -1 when the simplex does not hold `node`.
        int getNextNode(int node) const noexcept;

    private:
        std::vector<std::uint32_t> nodes;
    };

    /// The seed triangle: a, then b and c in counterclockwise order (c before b when they run
    /// clockwise or lie on one line with a). Repeated corners are reported by the check
    /// "(a != b) && (b != c)" and kept.
    DelaunayTriangulator(Vector2D const& a, Vector2D const& b, Vector2D const& c);
    /// The copy owns its points and triangles.
    DelaunayTriangulator(DelaunayTriangulator const& other);
    DelaunayTriangulator& operator=(DelaunayTriangulator const& other);
    ~DelaunayTriangulator();

    /// Stores the point unless it is stored already, and locates the triangle that holds it.
    void place(Vector2D const& point);
    /// Places the points one by one, in order.
    void place(std::vector<Vector2D> const& points);

private:
    Simplex* findSimplex(Vector2D const& point);
    bool doesSimplexContain(Simplex const* simplex, Vector2D const& point) const;
    Vector2D const& getPoint(std::uint32_t index) const;
    bool hasSimplex(Simplex const* simplex) const;
    Simplex* findNeighbor(Simplex const* simplex, int node) const;
    Simplex* getNeighbor(Simplex* simplex, int node) const;
    void release();

    std::vector<Vector2D> points;
    std::list<Simplex*> simplices;
    Simplex* cached = nullptr;
};

}  // namespace Velk
