#pragma once
// The arrangement of a set of curves: every crossing and touching point found, points closer than the
// snapping distance made one vertex, the curves cut into edges between consecutive vertices, equal
// edges kept once, and the edges leaving each vertex ordered counterclockwise. The faces are the
// cycles of half-edges that keep their face on the left. It is rebuilt from its curves whenever the
// subdivision settles; nothing depends on the order of addresses.

#include <geometry/spunprofile/detail/Curves.h>

#include <vector>

namespace Velk::detail {

struct CurveCells;

struct Edge {
    int u = 0;
    int v = 0;
    Vector2D c;
    bool arc = false;
    void const* base = nullptr;
    int baseIndex = 0;
    bool orientation = true;
};

class Arrangement {
public:
    /// `snap`: the distance below which two points are one; points within it of the axis go onto it.
    explicit Arrangement(double snap_) noexcept : snap(snap_) {}

    /// Builds everything from `curves`, replacing what was there.
    void build(std::vector<Curve> const& curves);

    int getOrigin(int h) const noexcept { return h & 1 ? edges[h >> 1].v : edges[h >> 1].u; }
    int getTarget(int h) const noexcept { return h & 1 ? edges[h >> 1].u : edges[h >> 1].v; }
    /// The piece a half-edge travels: its start, its end, the centre, whether it is an arc, and whether
    /// it runs counterclockwise about the centre.
    Vector2D const& getStart(int h) const noexcept { return vertices[getOrigin(h)]; }
    Vector2D const& getEnd(int h) const noexcept { return vertices[getTarget(h)]; }
    bool isArc(int h) const noexcept { return edges[h >> 1].arc; }
    bool isCounterclockwise(int h) const noexcept { return (h & 1) == 0; }
    int getNumberOfHalfEdges() const noexcept { return static_cast<int>(edges.size() * 2); }

    std::vector<Vector2D> vertices;
    std::vector<Edge> edges;
    /// Half-edge 2e runs from u to v of edge e, 2e + 1 back. The next half-edge along the same face.
    std::vector<int> next;
    /// The cycle (face boundary) of each half-edge, and per cycle its twice signed area.
    std::vector<int> cycleOf;
    std::vector<double> cycleArea;
    std::vector<int> cycleFirst;
    /// The component of each vertex, numbered from 0 in the order of the vertices.
    std::vector<int> componentOf;
    int numberOfComponents = 0;
    /// The half-edges leaving each vertex, counterclockwise.
    std::vector<std::vector<int>> around;

private:
    struct Split {
        double t;
        int point;
    };

    void collectPoints(std::vector<Curve> const& curves);
    void findMeetings(std::vector<Curve> const& curves, CurveCells& cells);
    void meet(std::vector<Curve> const& curves, int i, int j);
    void addSplit(std::vector<Curve> const& curves, int i, Vector2D const& p);
    void mergePoints();
    void splitAtNearbyVertices(std::vector<Curve> const& curves, CurveCells const& cells);
    void cutEdges(std::vector<Curve> const& curves);
    /// How a half-edge leaves its vertex: its direction, as a unit vector too, its signed curvature
    /// (positive turning left), and its turn from the positive x axis and from where the order starts.
    struct Departure {
        Vector2D d, n;
        double k = 0, turnFromAxis = 0, turn = 0;
    };
    void orderAroundVertices();
    void orderWithArcs(std::vector<int>& list, std::vector<Departure>& leaving, std::vector<double>& turns,
                       std::vector<int>& scratch) const;
    void traceCycles();
    void findComponents();

    double snap;
    std::vector<Vector2D> points;
    std::vector<int> vertexOfPoint;
    std::vector<std::vector<Split>> splits;
};

}  // namespace Velk::detail
