// The bitmap visibility filter.
//
// Cells are split by size while segments are inserted, so that every leaf holding a segment is at
// most CELL_SIZE across, while empty space stays in large cells. The flood runs over empty leaves from
// the lowest-left corner (free of segments thanks to the root's margin) and gives each leaf it touches
// across a shared side the bit of that side. A boundary cell is then cut into strips beside each
// segment end it holds until every segment crosses its cell, and in each strip the segments nearest to
// each seen side are kept. Cells are ordered by their creation number, never by address.

#include <geometry/spunprofile/detail/BitmapFilter.h>
#include <platform/system/AutoTimer.h>
#include <platform/system/Debug.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace Velk::detail {

namespace {

using Depth = std::pair<double, double>;
constexpr double DEPTH_EPS = 0.1 * BitmapFilter::EPSILON;

bool isBelowSomewhere(Depth const& d, Depth const& e) {
    return e.first - DEPTH_EPS > d.first || e.second - DEPTH_EPS > d.second;
}
bool isNowhereAbove(Depth const& d, Depth const& e) {
    return e.first + DEPTH_EPS > d.first && e.second + DEPTH_EPS > d.second;
}
bool isAboveSomewhere(Depth const& d, Depth const& e) {
    return d.first - DEPTH_EPS > e.first || d.second - DEPTH_EPS > e.second;
}
bool isNowhereBelow(Depth const& d, Depth const& e) {
    return d.first + DEPTH_EPS > e.first && d.second + DEPTH_EPS > e.second;
}

double getOverlap(double amin, double amax, double b0, double b1) {
    VELK_CHECK(amin < amax);
    return b1 > b0 ? std::min(b1, amax) - std::max(b0, amin) : std::min(b0, amax) - std::max(b1, amin);
}

long roundHalfAway(double v) { return static_cast<long>(v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5)); }

}  // namespace

double BitmapFilter::Segment::getXAtY(double y) const {
    double const dy = b->getY() - a->getY();
    VELK_CHECK(dy != 0);
    return ((y - a->getY()) / dy) * (b->getX() - a->getX()) + a->getX();
}

double BitmapFilter::Segment::getYAtX(double x) const {
    double const dx = b->getX() - a->getX();
    VELK_CHECK(dx != 0);
    return ((x - a->getX()) / dx) * (b->getY() - a->getY()) + a->getY();
}

class BitmapFilter::Cell {
public:
    Cell(int id_, double xMin_, double xMax_, double yMin_, double yMax_)
        : id(id_), xMin(xMin_), xMax(xMax_), yMin(yMin_), yMax(yMax_) {
        VELK_CHECK(xMin < xMax);
        VELK_CHECK(yMin < yMax);
    }
    Cell(Cell const&) = delete;
    Cell& operator=(Cell const&) = delete;
    /// Deletes the cells below one by one, each once its own children are taken from it: a cell cut
    /// beside every end in a row is as deep as the row is long.
    ~Cell() {
        std::vector<std::unique_ptr<Cell>> below = std::move(m_children);
        while (!below.empty()) {
            std::unique_ptr<Cell> c = std::move(below.back());
            below.pop_back();
            for (auto& child : c->m_children)
                below.push_back(std::move(child));
            c->m_children.clear();
        }
    }

    struct ById {
        bool operator()(Cell const* l, Cell const* r) const { return l->id < r->id; }
    };
    using Queue = std::set<Cell*, ById>;

    std::uint32_t getOutcode(Vector2D const& p) const {
        std::uint32_t code = INSIDE;
        if (xMin > p.getX()) {
            code |= LEFT;
        } else if (p.getX() > xMax) {
            code |= RIGHT;
        }
        if (yMin > p.getY()) {
            code |= BOTTOM;
        } else if (p.getY() > yMax) {
            code |= TOP;
        }
        return code;
    }
    bool inside(Vector2D const& p) const { return getOutcode(p) == INSIDE; }

    bool intersects(Vector2D const& a, Vector2D const& b) const {
        Segment const s{&a, &b, 0};
        return intersects(s);
    }

    bool intersects(Segment const& s) const {
        std::uint32_t const ca = getOutcode(*s.a);
        if (ca == INSIDE) return true;
        std::uint32_t const cb = getOutcode(*s.b);
        if (cb == INSIDE) return true;
        if (ca & cb) return false;
        std::uint32_t const c = ca | cb;
        auto either = [&](std::uint32_t code) { return ca == code || cb == code; };
        switch (c) {
            case LEFT | RIGHT:
            case BOTTOM | TOP:
                return true;
            case 5:
            case 9:
            case 13:
            case 6:
            case 10:
            case 14: {
                double const y = s.getYAtX(c & LEFT ? xMin : xMax);
                if (y < yMin) return either(TOP);
                if (y > yMax) return either(BOTTOM);
                return true;
            }
            case 7:
            case 11: {
                double const x = s.getXAtY(c & TOP ? yMax : yMin);
                if (x < xMin) return either(RIGHT);
                if (x > xMax) return either(LEFT);
                return true;
            }
            case 15: {
                double const y = either(LEFT | TOP) ? s.getYAtX(xMax) : s.getYAtX(xMin);
                if (yMin <= y && y <= yMax) return true;
                double const x = s.getXAtY(yMin);
                return xMin <= x && x <= xMax;
            }
            default:
                VELK_CHECK_TEXT(false, "!\"Not allowed\"");
                return false;
        }
    }

    /// Lists s in every leaf it meets below this cell, splitting the large ones it reaches; the cells
    /// are visited depth first in child order, on `pending` (left empty) rather than by recursion.
    void insert(Segment* s, int& nextId, std::vector<Cell*>& pending) {
        pending.push_back(this);
        while (!pending.empty()) {
            Cell* c = pending.back();
            pending.pop_back();
            if (!c->intersects(*s)) continue;
            if (c->splitIfLarge(nextId)) {
                c->m_segments.push_back(s);
                continue;
            }
            for (std::size_t k = c->m_children.size(); k-- > 0;)
                pending.push_back(c->m_children[k].get());
        }
    }

    bool splitIfLarge(int& nextId) {
        if (!m_children.empty()) return false;
        double const w = xMax - xMin, h = yMax - yMin;
        if (std::max(w, h) <= CELL_SIZE) return true;
        long columns = 0, rows = 0;
        if (h > w) {
            long const n = roundHalfAway(2 * h / w);
            columns = n < 4 ? 2 : 1;
            rows = n < 4 ? n : roundHalfAway(h / w);
        } else {
            long const n = roundHalfAway(2 * w / h);
            columns = n < 4 ? n : roundHalfAway(w / h);
            rows = n < 4 ? 2 : 1;
        }
        m_children.reserve(static_cast<std::size_t>(columns * rows));
        double left = xMin;
        for (long i = 1; i <= columns; ++i) {
            double const right =
                i == columns ? xMax : (static_cast<double>(i) * w) / static_cast<double>(columns) + xMin + EPSILON;
            double bottom = yMin;
            for (long j = 1; j <= rows; ++j) {
                double const top =
                    j == rows ? yMax : (static_cast<double>(j) * h) / static_cast<double>(rows) + yMin + EPSILON;
                m_children.push_back(std::make_unique<Cell>(nextId++, left, right, bottom, top));
                bottom = top - 2 * EPSILON;
            }
            left = right - 2 * EPSILON;
        }
        return m_children.empty();
    }

    Cell* getFirstLeaf() {
        Cell* c = this;
        while (!c->m_children.empty())
            c = c->m_children.front().get();
        return c;
    }

    /// Gives every leaf that shares more than a sliver of `edge` the side bit and queues it.
    void markNeighbours(Queue& queue, Vector2D const& ea, Vector2D const& eb, std::uint32_t side) {
        std::vector<Cell*> stack{this};
        while (!stack.empty()) {
            Cell* c = stack.back();
            stack.pop_back();
            if (!c->intersects(ea, eb)) continue;
            if (!c->m_children.empty()) {
                for (std::size_t k = c->m_children.size(); k-- > 0;)
                    stack.push_back(c->m_children[k].get());
                continue;
            }
            if (side == LEFT || side == RIGHT || side == BOTTOM || side == TOP) {
                double const shared = side == LEFT || side == RIGHT
                                          ? getOverlap(c->yMin, c->yMax, ea.getY(), eb.getY())
                                          : getOverlap(c->xMin, c->xMax, ea.getX(), eb.getX());
                if (shared <= 2.1 * EPSILON) continue;
                c->m_visibleSides |= side;
            } else {
                VELK_CHECK_TEXT(side == INSIDE, "position == INSIDE");
            }
            queue.insert(c);
        }
    }

    void splitAt(Vector2D const& p, int& nextId) {
        VELK_CHECK(m_children.empty());
        std::uint32_t const s = m_visibleSides;
        auto make = [&](double x0, double x1, double y0, double y1, std::uint32_t sides) {
            auto child = std::make_unique<Cell>(nextId++, x0, x1, y0, y1);
            child->m_visibleSides = sides;
            for (Segment* segment : m_segments)
                if (child->intersects(*segment)) child->m_segments.push_back(segment);
            m_children.push_back(std::move(child));
        };
        if (s & (BOTTOM | TOP)) {
            if (xMax > p.getX() + EPSILON) make(p.getX() + EPSILON, xMax, yMin, yMax, s & (BOTTOM | TOP));
            if (p.getX() - EPSILON > xMin) make(xMin, p.getX() - EPSILON, yMin, yMax, s & (BOTTOM | TOP));
        }
        if (s & (LEFT | RIGHT)) {
            if (p.getY() - EPSILON > yMin) make(xMin, xMax, yMin, p.getY() - EPSILON, s & (LEFT | RIGHT));
            if (yMax > p.getY() + EPSILON) make(xMin, xMax, p.getY() + EPSILON, yMax, s & (LEFT | RIGHT));
        }
        // A cell too thin to cut beside p keeps no strip and selects nothing; that is a valid outcome
        // of dense input, so it is not reported.
        m_segments.clear();
        m_visibleSides = INSIDE;
    }

    /// Cuts the cell beside segment ends until every piece is crossed whole, then selects from each
    /// seen side; iterative, as a dense cell is cut once per end.
    void selectVisible(std::set<Segment const*>& visible, int& nextId) {
        std::vector<Cell*> stack{this};
        while (!stack.empty()) {
            Cell* c = stack.back();
            stack.pop_back();
            Vector2D const* end = c->firstEndInside();
            if (end != nullptr) {
                c->splitAt(*end, nextId);
                for (std::size_t k = c->m_children.size(); k-- > 0;)
                    if (c->m_children[k]->m_visibleSides != INSIDE) stack.push_back(c->m_children[k].get());
                continue;
            }
            c->selectFromSides(visible);
        }
    }

    Vector2D const* firstEndInside() const {
        for (Segment const* s : m_segments) {
            if (inside(*s->a)) return s->a;
            if (inside(*s->b)) return s->b;
        }
        return nullptr;
    }

    void selectFromSides(std::set<Segment const*>& visible) const {
        auto depthAlongY = [](Segment const& s, double v) { return s.getXAtY(v); };
        auto depthAlongX = [](Segment const& s, double v) { return s.getYAtX(v); };
        if (m_visibleSides & LEFT)
            selectVisibleFromSide(visible, depthAlongY, isBelowSomewhere, isNowhereAbove, yMin, yMax, true);
        if (m_visibleSides & RIGHT)
            selectVisibleFromSide(visible, depthAlongY, isAboveSomewhere, isNowhereBelow, yMin, yMax, true);
        if (m_visibleSides & BOTTOM)
            selectVisibleFromSide(visible, depthAlongX, isBelowSomewhere, isNowhereAbove, xMin, xMax, false);
        if (m_visibleSides & TOP)
            selectVisibleFromSide(visible, depthAlongX, isAboveSomewhere, isNowhereBelow, xMin, xMax, false);
    }

    template <class DepthOf, class Test>
    void selectVisibleFromSide(std::set<Segment const*>& visible, DepthOf const& depth, Test const& inFront,
                               Test const& hides, double lo, double hi, bool alongY) const {
        std::vector<std::pair<Segment const*, Depth>> front;
        for (Segment const* s : m_segments) {
            // A segment parallel to the side has no depth there; keeping it is always safe.
            bool const parallel = alongY ? s->a->getY() == s->b->getY() : s->a->getX() == s->b->getX();
            if (parallel) {
                visible.insert(s);
                continue;
            }
            Depth const d{depth(*s, lo), depth(*s, hi)};
            bool enters = front.empty() || visible.contains(s);
            for (std::size_t k = 0; !enters && k < front.size(); ++k)
                enters = inFront(d, front[k].second);
            if (!enters) continue;
            std::erase_if(front, [&](auto const& e) { return hides(d, e.second); });
            if (std::none_of(front.begin(), front.end(), [&](auto const& e) { return e.first == s; }))
                front.emplace_back(s, d);
        }
        for (auto const& e : front)
            visible.insert(e.first);
    }

    bool hasSegments() const { return !m_segments.empty(); }
    bool isLeaf() const { return m_children.empty(); }

    int id;
    std::uint32_t m_visibleSides = INSIDE;
    std::vector<std::unique_ptr<Cell>> m_children;
    std::vector<Segment*> m_segments;
    double xMin, xMax, yMin, yMax;
};

BitmapFilter::BitmapFilter(double xMin, double xMax, double yMin, double yMax)
    : m_root(std::make_unique<Cell>(m_nextId++, (xMin - CELL_SIZE) - EPSILON, (xMax + CELL_SIZE) + EPSILON,
                                    (yMin - CELL_SIZE) - EPSILON, (yMax + CELL_SIZE) + EPSILON)) {}

BitmapFilter::~BitmapFilter() = default;

void BitmapFilter::add(Vector2D const* a, Vector2D const* b) {
    VELK_CHECK_TEXT(m_root->inside(*a), "m_root.inside(a)");
    VELK_CHECK_TEXT(m_root->inside(*b), "m_root.inside(b)");
    m_segments.push_back(std::make_unique<Segment>(Segment{a, b, static_cast<int>(m_segments.size())}));
    m_root->insert(m_segments.back().get(), m_nextId, m_pending);
}

void BitmapFilter::process(std::set<Segment const*>& visible) {
    AutoTimer const timer("Velk::BitmapFilter::process");
    Cell::Queue queue, flooded, boundary;
    queue.insert(m_root->isLeaf() ? m_root.get() : m_root->getFirstLeaf());
    while (!queue.empty()) {
        Cell* c = *queue.begin();
        queue.erase(queue.begin());
        VELK_CHECK(c->m_children.empty());
        if (c->hasSegments()) {
            boundary.insert(c);
            continue;
        }
        if (!flooded.insert(c).second) continue;
        Vector2D const ll(c->xMin, c->yMin), ul(c->xMin, c->yMax), ur(c->xMax, c->yMax), lr(c->xMax, c->yMin);
        m_root->markNeighbours(queue, ll, ul, RIGHT);
        m_root->markNeighbours(queue, ul, ur, BOTTOM);
        m_root->markNeighbours(queue, ur, lr, LEFT);
        m_root->markNeighbours(queue, lr, ll, TOP);
    }
    for (Cell* c : boundary)
        c->selectVisible(visible, m_nextId);
}

std::vector<int> BitmapFilter::order(std::vector<Vector2D const*> const& ends, std::size_t count,
                                     std::size_t& visible) {
    std::vector<int> result;
    visible = 0;
    result.reserve(count);
    if (count == 0) return result;
    double xMin = ends[0]->getX(), xMax = xMin, yMin = ends[0]->getY(), yMax = yMin, reach = 0;
    for (std::size_t k = 0; k < count; ++k) {
        Vector2D const& a = *ends[2 * k];
        Vector2D const& b = *ends[2 * k + 1];
        for (Vector2D const* p : {&a, &b}) {
            xMin = std::min(xMin, p->getX());
            xMax = std::max(xMax, p->getX());
            yMin = std::min(yMin, p->getY());
            yMax = std::max(yMax, p->getY());
        }
        reach += std::max(std::fabs(b.getX() - a.getX()), std::fabs(b.getY() - a.getY()));
    }
    // The filter pays only for a batch large enough that what it puts first can shut the rest out, and
    // only where its cells are small against the batch: a batch crowded into few cells is cut once per
    // end inside them, and long segments cross many cells.
    double const cells = ((xMax - xMin) / CELL_SIZE + 3) * ((yMax - yMin) / CELL_SIZE + 3);
    double const n = static_cast<double>(count);
    bool const worthIt = count >= LEAST_BATCH && n <= 4 * cells && reach / CELL_SIZE <= 16 * n;
    std::vector<bool> first(count, false);
    if (worthIt) {
        BitmapFilter filter(xMin, xMax, yMin, yMax);
        for (std::size_t k = 0; k < count; ++k)
            filter.add(ends[2 * k], ends[2 * k + 1]);
        std::set<Segment const*> seen;
        filter.process(seen);
        for (Segment const* s : seen)
            first[s->index] = true;
        visible = seen.size();
    }
    for (std::size_t k = 0; k < count; ++k)
        if (first[k]) result.push_back(static_cast<int>(k));
    for (std::size_t k = 0; k < count; ++k)
        if (!first[k]) result.push_back(static_cast<int>(k));
    return result;
}

}  // namespace Velk::detail
