// The planar subdivision judged from outside: outlines, point location and the counts of its
// arrangement, against a brute-force raster of the same curves.

#include <geometry/spunprofile/PlanarSubdivision.h>
#include <geometry/spunprofile/SpunProfile.h>
#include <platform/system/Exception.h>
#include <support/Checks.h>

#include "OutlineJudge.h"
#include "PlanarSubdivisionInspector.h"
#include "SmallStack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Velk {
namespace {

using namespace test;

auto counts(PlanarSubdivision const& ps) { return PlanarSubdivisionInspector::counts(ps); }

/// A raster cannot tell a narrow gap from a joint: whether a curve ends near another but not on it.
bool anyEndNearAnother(std::vector<TestCurve> const& curves) {
    for (std::size_t i = 0; i < curves.size(); ++i)
        for (std::size_t j = 0; j < curves.size(); ++j)
            for (Vector2D const& e : {curves[i].a, curves[i].b})
                if (i != j && distanceTo(curves[j], e) > 1e-6 && distanceTo(curves[j], e) < 3) return true;
    return false;
}

/// Random lines and arcs away from the axis: some tangent, concentric, overlapping or crossing.
std::vector<TestCurve> randomArrangement(std::mt19937& rng) {
    std::uniform_real_distribution<double> coordinate(-30, 30), radius(1, 12), angle(0, 2 * PI), sweep(0.2, PI);
    std::vector<TestCurve> curves;
    int const count = 4 + static_cast<int>(rng() % 10);
    auto endsNearOthers = [&]() { return anyEndNearAnother(curves); };
    for (int k = 0; k < count; ++k) {
        std::size_t const before = curves.size();
        switch (rng() % 6) {
            case 0:
            case 1:
                curves.push_back(line(coordinate(rng), coordinate(rng), coordinate(rng), coordinate(rng)));
                break;
            case 2: {
                double const a = angle(rng);
                curves.push_back(arcAt(coordinate(rng) / 2, coordinate(rng) / 2, radius(rng), a, a + sweep(rng)));
                break;
            }
            case 3: {  // concentric with, or overlapping, the previous arc
                if (curves.empty() || !curves.back().arc) break;
                TestCurve const prev = curves.back();
                double const r = (prev.a - prev.c).getModulus() * (rng() % 2 ? 1.0 : 0.5);
                double const a = angle(rng);
                curves.push_back(arcAt(prev.c.getX(), prev.c.getY(), r, a, a + sweep(rng)));
                break;
            }
            case 4: {  // a line tangent to the previous arc's circle
                if (curves.empty() || !curves.back().arc) break;
                TestCurve const prev = curves.back();
                double const r = (prev.a - prev.c).getModulus(), a = angle(rng);
                Vector2D const touch = prev.c + Vector2D(std::cos(a), std::sin(a)) * r;
                Vector2D const along(-std::sin(a), std::cos(a));
                curves.push_back({touch - along * 8.0, touch + along * 8.0, {}, false});
                break;
            }
            default: {  // a closed circle of two half arcs
                double const cx = coordinate(rng) / 2, cy = coordinate(rng) / 2, r = radius(rng);
                curves.push_back(arcAt(cx, cy, r, 0, PI));
                curves.push_back(arcAt(cx, cy, r, PI, 2 * PI));
                break;
            }
        }
        if (endsNearOthers()) curves.resize(before);
    }
    return curves;
}

TEST(PlanarSubdivision, SquareGivesOneCounterclockwiseOutlineInEitherSense) {
    for (bool reversed : {false, true}) {
        std::vector<TestCurve> square = {line(0, 0, 4, 0), line(4, 0, 4, 4), line(4, 4, 0, 4), line(0, 4, 0, 0)};
        if (reversed)
            for (TestCurve& k : square)
                std::swap(k.a, k.b);
        PlanarSubdivision ps = makeSubdivision(square, true);
        auto const profiles = ps.getProfiles();
        ASSERT_EQ(profiles.size(), 1u);
        EXPECT_EQ(profiles.front()->entities.size(), 4u);
        EXPECT_DOUBLE_EQ(profiles.front()->getSignedArea(), 16.0);
        EXPECT_FALSE(ps.inExteriorFace({2, 2}));
        EXPECT_TRUE(ps.inExteriorFace({5, 2}));
    }
}

TEST(PlanarSubdivision, KeepsOnlyWhatBoundsTheOutside) {
    // A square with a diagonal and an island inside it.
    PlanarSubdivision ps = makeSubdivision(
        {line(0, 0, 4, 0), line(4, 0, 4, 4), line(4, 4, 0, 4), line(0, 4, 0, 0), line(0, 0, 4, 4), line(1, 2, 2, 3)},
        true);
    auto const t = counts(ps);
    EXPECT_EQ(t.edges, 4);
    EXPECT_EQ(t.components, 1);
    ASSERT_EQ(ps.getProfiles().size(), 1u);
    EXPECT_EQ(ps.getProfiles().front()->entities.size(), 4u);
}

TEST(PlanarSubdivision, FollowsTheOutsideAroundLoopsThatTouchAndDanglingEdges) {
    struct Case {
        char const* why;
        std::vector<TestCurve> curves;
        std::size_t entities;
        double area;
    };
    for (Case const& c :
         {Case{"lone segment, there and back", {line(0, 1, 3, 1)}, 2, 0.0},
          Case{"two squares touching at a corner",
               {line(0, 0, 1, 0), line(1, 0, 1, 1), line(1, 1, 0, 1), line(0, 1, 0, 0), line(1, 1, 2, 1),
                line(2, 1, 2, 2), line(2, 2, 1, 2), line(1, 2, 1, 1)},
               8,
               2.0},
          Case{"square with a whisker",
               {line(0, 0, 2, 0), line(2, 0, 2, 2), line(2, 2, 0, 2), line(0, 2, 0, 0), line(2, 2, 3, 3)},
               6,
               4.0}}) {
        PlanarSubdivision ps = makeSubdivision(c.curves, true);
        auto const profiles = ps.getProfiles();
        ASSERT_EQ(profiles.size(), 1u) << c.why;
        EXPECT_EQ(profiles.front()->entities.size(), c.entities) << c.why;
        EXPECT_NEAR(profiles.front()->getSignedArea(), c.area, 1e-12) << c.why;
        expectClosedCounterclockwise(profiles);
    }
}

TEST(PlanarSubdivision, APointOnACurveLiesInNoFace) {
    // A square with its upper right corner rounded (an arc with the inside on its centre's side) and a
    // half circle bitten out of its left side (the outside on its centre's side): on a line, at a
    // corner, on either arc, the answer is the same, and beside them it is the side's own.
    std::vector<TestCurve> const part = {line(0, 0, 4, 0), line(4, 0, 4, 2), arcAt(2, 2, 2, 0, PI / 2),
                                         line(2, 4, 0, 4), line(0, 4, 0, 3), arcAt(0, 2, 1, -PI / 2, PI / 2),
                                         line(0, 1, 0, 0)};
    struct Case {
        char const* why;
        Vector2D p;
        bool exterior;
    };
    double const h = std::sqrt(0.5);
    for (bool removeInner : {true, false}) {
        PlanarSubdivision const ps = makeSubdivision(part, removeInner);
        for (auto const& [why, p, exterior] : {
                 Case{"on a line", {2, 0}, false},
                 Case{"at a corner", {4, 0}, false},
                 Case{"on the rounded corner", {2 + 2 * h, 2 + 2 * h}, false},
                 Case{"on the bite", {std::cos(-0.5), 2 + std::sin(-0.5)}, false},
                 Case{"at the bite's deepest point", {1, 2}, false},
                 Case{"inside", {3, 1}, false},
                 Case{"in the bite", {0.5, 2}, true},
                 Case{"beyond the rounded corner", {2 + 2.1 * h, 2 + 2.1 * h}, true},
             }) {
            EXPECT_EQ(ps.inExteriorFace(p), exterior) << why << (removeInner ? "" : ", every face kept");
        }
    }
}

TEST(PlanarSubdivision, ClosesComponentsAlongTheAxis) {
    // An arch from axis to axis is closed underneath; two arches joined later are closed across.
    PlanarSubdivision arch = makeSubdivision({arcAt(0, 0, 2, 0, PI)}, true);
    EXPECT_NEAR(totalArea(arch.getProfiles()), 2 * PI, 1e-9);
    EXPECT_FALSE(arch.inExteriorFace({0, 0.5}));

    PlanarSubdivision two =
        makeSubdivision({line(0, 0, 0, 1), line(1, 0, 1, 1), line(3, 0, 3, 1), line(4, 0, 4, 1)}, true);
    EXPECT_EQ(two.getProfiles().size(), 4u);
    two.addSegment({0, 1}, {4, 1}, NONE, true);
    auto const joined = two.getProfiles();
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_NEAR(joined.front()->getSignedArea(), 4.0, 1e-12);
}

TEST(PlanarSubdivision, OrdersNearlyHorizontalEdgesApart) {
    // Edges leaving a vertex 2e-9 radians above and below the x axis (their cosines are both 1), and
    // just below the negative x axis.
    PlanarSubdivision ps = makeSubdivision({line(-10, 0, 0, 0), line(0, 0, 1000, 2e-6), line(1000, 2e-6, 1000, -2e-6),
                                            line(1000, -2e-6, 0, 0), line(-10, 0, -10, 2e-6), line(-10, 2e-6, 0, 0)},
                                           true, 2000);
    auto const profiles = ps.getProfiles();
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_NEAR(profiles.front()->getSignedArea(), 2e-3 + 1e-5, 1e-12);
    expectClosedCounterclockwise(profiles);
}

TEST(PlanarSubdivision, APointBesideAnotherCurveLiesOnIt) {
    // From a fillet meeting a shoulder, snapped to a lattice: steep pieces one lattice step apart lie
    // within minDist of each other, and the crossing of two of them lies within a hair of a third.
    // Left beside it, that third piece made a sliver whose corners ordered their edges by noise, and
    // all beyond the sliver, the shoulder included, was taken for the inside of a face and dropped.
    PlanarSubdivision ps = makeSubdivision(
        {line(29.999755859375, 11.96783447265625, 29.99981689453125, 11.974365234375),
         line(29.9998779296875, 11.980712890625, 29.99993896484375, 11.98712158203125),
         line(29.9998779296875, 11.98065185546875, 29.99993896484375, 11.9871826171875),
         line(29.9998779296875, 11.98065185546875, 29.99993896484375, 11.98712158203125),
         line(29.99981689453125, 11.97430419921875, 29.9998779296875, 11.98065185546875),
         line(29.99993896484375, 11.98712158203125, 30, 11.9935302734375), line(30, 11.99993896484375, 30, 12),
         line(30, 11.9935302734375, 30, 11.99993896484375), line(30, 12, 30, 20)},
        true);
    auto const profiles = ps.getProfiles();
    ASSERT_EQ(profiles.size(), 1u);
    bool shoulder = false;
    for (auto const& e : profiles.front()->entities)
        shoulder = shoulder || e.start == Vector2D(30, 20);
    EXPECT_TRUE(shoulder);
    expectClosedCounterclockwise(profiles);
}

/// Area of the convex hull of the curves' ends, which no outline of straight curves exceeds.
double hullArea(std::vector<TestCurve> const& curves) {
    std::vector<Vector2D> points;
    for (TestCurve const& k : curves) {
        points.push_back(k.a);
        points.push_back(k.b);
    }
    std::sort(points.begin(), points.end(), [](Vector2D const& p, Vector2D const& q) {
        return p.getX() < q.getX() || (p.getX() == q.getX() && p.getY() < q.getY());
    });
    std::vector<Vector2D> hull;
    for (int pass = 0; pass < 2; ++pass) {
        std::size_t const base = hull.size();
        for (Vector2D const& p : points) {
            while (hull.size() >= base + 2 &&
                   Vector2D::cross(hull.back() - hull[hull.size() - 2], p - hull[hull.size() - 2]) <= 0)
                hull.pop_back();
            hull.push_back(p);
        }
        hull.pop_back();
        std::reverse(points.begin(), points.end());
    }
    double twice = 0;
    for (std::size_t k = 0; k < hull.size(); ++k)
        twice += Vector2D::cross(hull[k], hull[(k + 1) % hull.size()]);
    return twice / 2;
}

TEST(PlanarSubdivision, EdgesWithinMinDistOfOneAnotherKeepOneClosedOutline) {
    // From the 32-bit corners of turned parts, noisy by about minDist: each set of curves touches
    // itself and makes one component, whose outline must close without a report, on the curves.
    struct Case {
        char const* why;
        std::vector<TestCurve> curves;
        /// The true area where it is known, else negative.
        double area = -1;
        /// Half the side of the square region.
        double half = 50;
        /// Whether the curves enclose nothing wider than minDist, so that the outline may fold flat.
        bool flat = false;
        /// The tolerance, and the region's corners on the diagonal where they are not -half and half.
        double tolerance = 0.001, low = 0, high = 0;
    };
    for (Case const& c : {
             // Near the tip a vertex on one side lies within minDist of the other, on the face's side,
             // and cuts it there. The pieces of the cut, linked inside the face, went again at once as
             // inner segments and took the face's outline with them.
             Case{"a thin triangle's side redrawn piece by piece toward its tip",
                  {line(-3.818342968350141e-05, 0.001979524998755309, 0.00017231496485623927, 0.001979524998755309),
                   line(-3.818342968350141e-05, 0.001979524998755309, 0.00017231496485623927, 4.999893829048892),
                   line(0.00017231496485623927, 0.001979524998755309, 0.00017231496485623927, 4.999893829048892),
                   line(0.00017231496485623927, 4.9899170150009065, 0.00017231496485623927, 4.999893829048892),
                   line(0.00017231496485623927, 4.98125602268704, 0.00017231496485623927, 4.9899170150009065),
                   line(0.00017231496485623927, 4.973917725762592, 0.00017231496485623927, 4.98125602268704),
                   line(0.00017231496485623927, 4.9679079856502355, 0.00017231496485623927, 4.973917725762592)},
                  5.260264685248796e-4},
             Case{"a whisker across a thin triangle near its tip",
                  {line(-1.772360974428011e-06, 0.0, -1.772360974428011e-06, 16.755541732587176),
                   line(-1.772360974428011e-06, 16.755541732587176, 1.8911707684310386e-06, 0.0),
                   line(-1.772360974428011e-06, 16.7206738658705, 1.8911707684310386e-06, 16.72002949328287)}},
             // Two edges pass a new vertex; the farther one, cut first, crossed the nearer.
             Case{"noisy copies of a chamfer",
                  {line(38.542171216063124, 14.212604537393894, 38.56482342922112, 14.216582687098152),
                   line(37.115081787109375, 13.961350939787845, 38.56482342922112, 14.216582687098152),
                   line(37.115081787109375, 13.961349919081538, 37.115081787109375, 14.002433091140976),
                   line(37.115081787109375, 13.961349919081538, 38.56482342922112, 14.216582687098152),
                   line(38.54214728770796, 14.212599497401017, 38.564799121050804, 14.216577526051925)}},
             // The first piece of a cut took the vertex's other edges as inner ones and the vertex was
             // joined away; the second piece went in from a vertex without edges.
             Case{"noisy copies of an end face",
                  {line(-1.0706282414698956e-06, 12.703509460971107, 8.038222798489869e-08, 12.701536823500287),
                   line(-2.9386295530287043e-06, 12.732672603985048, 2.1107263319386504e-06, 5.545959415853056e-06),
                   line(-2.9386295530287043e-06, 12.682402143809103, -1.0706282414698956e-06, 12.680895779389427),
                   line(-3.95876761627445e-06, 12.71840175944238, -2.9386295530287043e-06, 12.716158297688517),
                   line(-3.95876761627445e-06, 12.732672603985048, -1.0706282414698956e-06, 2.9027193921631303e-06),
                   line(-2.9386295530287043e-06, 2.9027193921631303e-06, -1.0706282414698956e-06, 12.732674557856614),
                   line(-2.9386295530287043e-06, 12.68089682636044, -1.0706282414698956e-06, 12.68240318370401),
                   line(-1.0706282414698956e-06, 2.9027193921631303e-06, 8.038222798489869e-08, 12.732674557856614),
                   line(-1.0706282414698956e-06, 12.713955481280472, 8.038222798489869e-08, 12.716160304354261),
                   line(-1.0706282414698956e-06, 12.694032619187558, -1.0706282414698956e-06, 12.695850033093697),
                   line(-1.0706282414698956e-06, 12.701535104184561, -1.0706282414698956e-06, 12.703507679785806),
                   line(-1.0706282414698956e-06, 12.703507679785806, -1.0706282414698956e-06, 12.705519001534551)}},
             // Joining a redundant vertex moved its edge across a vertex 4e-11 away.
             Case{"noisy copies of a corner",
                  {line(20.59948980553078, 11.548527513861034, 20.59949139886103, 11.595205025497954),
                   line(6.073775205083034, 11.595209737209762, 20.59948776476235, 11.595206103146712),
                   line(20.599484679300147, 11.595206103146712, 20.59948776476235, 11.548528986514945),
                   line(20.59948776476235, 11.548528986514945, 20.59949139886103, 11.595207550502325),
                   line(6.073775205083034, 11.595205025497954, 20.59949139886103, 11.595207550502325),
                   line(20.486007691095566, 11.593759493911437, 20.59949139886103, 11.595203971964336),
                   line(20.59948776476235, 11.595208628075806, 20.59948980553078, 11.548527513861034)}},
             // Joining a redundant vertex made a second edge between two vertices, running the other way.
             Case{"a bundle of noisy copies of one line",
                  {line(10.277479626783823, 10.636778533609908, 10.277479626783823, 10.989142808147033),
                   line(10.277479626783823, 9.629635025599756, 10.277480656812937, 10.989142808147033),
                   line(10.277480656812937, 10.973515027007995, 10.277480656812937, 10.974187975000314),
                   line(10.277478405783313, 10.989146375519452, 10.277479626783823, 10.026385071078666),
                   line(10.277478405783313, 10.986624468857872, 10.277479626783823, 10.985424324126514),
                   line(10.277480656812937, 10.986626203983654, 10.277480656812937, 10.98786691688183),
                   line(10.277480656812937, 9.629632466594304, 10.277480656812937, 10.989148858644276),
                   line(10.277479626783823, 10.984862698794426, 10.277479626783823, 10.985888099334012),
                   line(10.277479626783823, 10.981027370664643, 10.277479626783823, 10.982064085107163),
                   line(10.277479626783823, 10.971236280787426, 10.277479626783823, 10.97174677429882),
                   line(10.277479626783823, 10.977284238857358, 10.277480656812937, 10.978159593365932),
                   line(10.277479626783823, 10.973516027627673, 10.277479626783823, 10.974189383548708),
                   line(10.277477184736641, 10.989146375519452, 10.277479626783823, 9.629630632121371),
                   line(10.277477184736641, 10.989146375519452, 10.277478405783313, 10.987865157232948)}},
             // A cut moves its segment by up to minDist: a piece came within minDist of a vertex that the
             // segment kept clear of, and the next cut moved it across that vertex.
             Case{"long noisy copies of a face ending on a bundle of short ones",
                  {line(103.20347105491595, 8.0125324052946691, 103.20347105491595, 8.0144901624764415),
                   line(103.20347105491595, 8.0144901624764415, 103.20347105491595, 8.0169086726740062),
                   line(103.20297994411612, 9.6402027619589141, 103.20347105491595, 8.0104236219694389),
                   line(103.20255011052274, 11.093962352452644, 103.20347105491595, 8.0169086726740062),
                   line(103.20347105491595, 8.0125324052946691, 103.20347105491595, 8.0145960585425708),
                   line(103.20347105491595, 8.0108237442874373, 103.20347105491595, 8.0170188067652841),
                   line(103.20192490457701, 13.261423970454146, 103.20347105491595, 8.0108237442874373),
                   line(103.20347105491595, 8.0113185073149662, 103.20347105491595, 8.0127316729704852),
                   line(103.20347105491595, 8.0127316729704852, 103.20347105491595, 8.0145960585425708)},
                  -1,
                  150,
                  true},
             // A vertex on one side of a V within minDist of the other cut the other there; its piece
             // to the V's tip was the first side's edge already. Linking the second piece closed a thin
             // face with the edge being cut, which took the tip's edge, between it and the triangle
             // beside, for an inner one and opened the triangle.
             Case{"a line across both sides of a narrow V",
                  {line(0.32824031907445805, 5.140146411851734, 0.3282746188788588, 5.120557758932103),
                   line(0.3282746188788588, 5.120557758932103, 0.3283090683527634, 5.14009144629278),
                   line(0.31722633291656965, 5.156851744514966, 0.31860308118625946, 5.1526320893455475),
                   line(0.31860308118625946, 5.1526320893455475, 0.3199798294561347, 5.149019408841577),
                   line(0.3199798294561347, 5.149019408841577, 0.32135657772587756, 5.14601498135508),
                   line(0.32135657772587756, 5.14601498135508, 0.3227333259955869, 5.1436198727416045),
                   line(0.3227333259955869, 5.1436198727416045, 0.3241100742652965, 5.141834934478364),
                   line(0.3241100742652965, 5.141834934478364, 0.32548682253503936, 5.140660802154798),
                   line(0.32548682253503936, 5.140660802154798, 0.3268635708047487, 5.14009144629278),
                   line(0.3268635708047487, 5.14009144629278, 0.32824031907445805, 5.140146411851734),
                   line(0.31722633291656965, 5.156851744514966, 0.3282746188788588, 5.120557758932103),
                   line(0.3172452897268596, 5.156892914199631, 0.3283090683527634, 5.120537801487095)},
                  7.231578921841985e-05},
             // A cut's piece passed two vertices that a short edge joins, one on either side of it,
             // and crossed that edge the moment it was linked, before it was cut at them: the faces it
             // closed were not faces. The sliver between two long chains of noisy copies of one face.
             Case{"a sliver whose tip a bundle of short copies crosses",
                  {line(126.21037229281873, 47.548953818596104, 126.21037229281873, 47.550309847944369),
                   line(126.21037229281873, 47.555312644272725, 126.21037229281873, 47.558062405487661),
                   line(126.2088096129751, 18.365140983240469, 126.2094858789242, 31.529833527707037),
                   line(126.2094858789242, 31.529833527707037, 126.21037229281873, 47.572441555863783),
                   line(126.2094858789242, 32.754109724806312, 126.21037229281873, 47.572441555863783),
                   line(126.2088096129751, 18.357235415395117, 126.2094858789242, 32.754109724806312),
                   line(126.21037229281873, 47.548537601059301, 126.21037229281873, 47.549720821201376),
                   line(126.21037229281873, 47.554249913097976, 126.21037229281873, 47.557069222556009)},
                  9.565758681215876e-4,
                  150},
             Case{"a sliver closed by a crossing of two nearly parallel copies",
                  {line(126.20935068677373, 42.653073563460126, 126.21037229281873, 47.572441555863783),
                   line(126.21037229281873, 47.565239536585494, 126.21037229281873, 47.568693063162478),
                   line(126.21037229281873, 47.546972955929519, 126.21037229281873, 47.572441555863783),
                   line(126.20935068677373, 42.806046849505648, 126.21037229281873, 47.547890983647314),
                   line(126.2088096129751, 19.970609885896859, 126.21037229281873, 47.572441555863783),
                   line(126.20914443659971, 23.436990270775876, 126.21037229281873, 47.572441555863783),
                   line(126.2088096129751, 18.365140983240469, 126.20914443659971, 23.436990270775876),
                   line(126.21037229281873, 47.561849821774047, 126.21037229281873, 47.566672394981566),
                   line(126.21037229281873, 47.557596355009821, 126.21037229281873, 47.561849821774047),
                   line(126.21037229281873, 47.55408669934409, 126.21037229281873, 47.557596355009821),
                   line(126.21037229281873, 47.551258098066214, 126.21037229281873, 47.55408669934409),
                   line(126.21037229281873, 47.549154461931494, 126.21037229281873, 47.551258098066214),
                   line(126.2088096129751, 18.358838989650302, 126.20967424092652, 36.154676218279199)},
                  1.7379737519507498e-3,
                  150},
             // A cut's piece ran exactly through the end of a short edge; the rectangle of short
             // copies and the sliver between two long ones lost their outline.
             Case{"a rectangle of short copies beside a sliver of long ones",
                  {line(46.22706271595132, 19.133593852305367, 68.829922213021632, 19.133593852305367),
                   line(68.829922213021632, 19.027892749832844, 68.832928194466945, 97.24454295106851),
                   line(68.829922213021632, 19.005785141586664, 68.830562960623723, 35.887032334195766),
                   line(68.830562960623723, 35.887032334195766, 68.832928194466945, 97.198510862327311),
                   line(68.829922213021632, 19.036489623923302, 68.829922213021632, 19.064691736466397),
                   line(68.829922213021632, 19.054413029091961, 68.829922213021632, 19.081365509685764),
                   line(54.855729204522959, 19.054413029091961, 68.829922213021632, 19.054413029091961),
                   line(68.829922213021632, 19.095198870642776, 68.829922213021632, 19.108131707231223),
                   line(46.22706271595132, 19.10414322717595, 46.22706271595132, 19.125687728225444),
                   line(46.22706271595132, 19.125687728225444, 68.829922213021632, 19.125687728225444),
                   line(46.22706271595132, 19.10414322717595, 56.319527128298802, 19.10414322717595),
                   line(68.829922213021632, 19.10414322717595, 68.829922213021632, 19.125687728225444),
                   line(56.319527128298802, 19.10414322717595, 68.829922213021632, 19.10414322717595)},
                  0.48720422538466557,
                  150},
             // Nearly parallel noisy copies of a thin face of a turned part, a polyline last.
             Case{"a polyline along three nearly parallel lines from one corner",
                  {line(9.259425551249759, 6.061198700410425, 9.276198462680881, 5.848238044117552),
                   line(9.274200614996841, 5.8735934474556775, 9.276322240322992, 5.8466953875781495),
                   line(9.259425551249759, 6.061198700410425, 9.259425551249759, 6.0669785124365045),
                   line(9.259425551249759, 6.061198700410425, 9.276273165858413, 5.847293441598162),
                   line(9.259425551249759, 6.066968254432132, 9.261541645417287, 6.0389163118432485),
                   line(9.261541645417287, 6.0389163118432485, 9.263635476454986, 6.0110420016475405),
                   line(9.263635476454986, 6.0110420016475405, 9.265743406728037, 5.98334120944464),
                   line(9.265743406728037, 5.98334120944464, 9.267849358554063, 5.955816356356728),
                   line(9.267849358554063, 5.955816356356728, 9.26995531038019, 5.9284698929485184),
                   line(9.26995531038019, 5.9284698929485184, 9.272051204309843, 5.901304299177526),
                   line(9.272051204309843, 5.901304299177526, 9.274151571865536, 5.874322084319645),
                   line(9.274151571865536, 5.874322084319645, 9.276251432619397, 5.8475257868692125)},
                  3.401579236268803e-05,
                  50,
                  false,
                  1e-4,
                  -1,
                  15.884919480868824},
             // The image of an end face, a sliver of two long chords and short copies of one side: each
             // short copy cut a chord at its end and turned the chord's piece onto the side, until a piece
             // ran a hair past a vertex of the side and crossed the side's edge there as it was linked.
             Case{"a sliver whose chords are cut again and again at short copies of one side",
                  {line(44.460440528238024, 109.09146847120448, 44.460440528238024, 113.01781196998628),
                   line(44.460570081439286, 118.02228950551046, 44.460570081439286, 118.27483580633194),
                   line(44.460440528238024, 109.09146847120448, 44.460570081439286, 118.27483580633194),
                   line(44.460440528238024, 113.01781196998628, 44.460570081439286, 118.02228950551046),
                   line(44.460440528238024, 112.73293649984598, 44.460570081439286, 118.27483580633194),
                   line(44.460570081439286, 118.22469419399955, 44.460570081439286, 118.24079675916538),
                   line(44.460570081439286, 118.19432746191572, 44.460570081439286, 118.20920434795035),
                   line(44.460570081439286, 118.16641348639497, 44.460570081439286, 118.18006376737982),
                   line(44.460570081439286, 118.12914520343685, 44.460570081439286, 118.14095400602631),
                   line(44.460570081439286, 118.09740472739642, 44.460570081439286, 118.10737039423448),
                   line(44.460570081439286, 118.07119651631001, 44.460570081439286, 118.07931764717553),
                   line(44.460570081439286, 118.05052425480596, 44.460570081439286, 118.05679970759445),
                   line(44.460570081439286, 118.03539085151866, 44.460570081439286, 118.03981974304428),
                   line(44.460440528238024, 112.64277225214798, 44.460570081439286, 118.27483580633194),
                   line(44.460570081439286, 118.22383846863367, 44.460570081439286, 118.24020408878751),
                   line(44.460570081439286, 118.19301280312868, 44.460570081439286, 118.20810795555322),
                   line(44.460570081439286, 118.16472954398105, 44.460570081439286, 118.17855325482719),
                   line(44.460570081439286, 118.12707561708578, 44.460570081439286, 118.13899051719767)},
                  2.466522326613313e-4,
                  50,
                  false,
                  0.001,
                  -1,
                  145.39390080204331},
         }) {
        Region const region =
            c.high > c.low ? Region({c.low, c.low}, {c.high, c.high}) : Region({-c.half, -c.half}, {c.half, c.half});
        PlanarSubdivision ps = makeSubdivision(c.curves, true, region, c.tolerance);
        auto const profiles = ps.getProfiles();
        ASSERT_EQ(profiles.size(), 1u) << c.why;
        expectClosedCounterclockwise(profiles);
        double perimeter = 0;
        for (auto const& e : profiles.front()->entities) {
            perimeter += (e.end - e.start).getModulus();
            double nearest = std::numeric_limits<double>::infinity();
            for (TestCurve const& k : c.curves)
                nearest = std::min(nearest, distanceTo(k, e.start));
            EXPECT_LE(nearest, PlanarSubdivision::minDist) << c.why;
        }
        // The outline moves by less than minDist where edges lie closer than that.
        double const area = profiles.front()->getSignedArea();
        if (c.flat)
            EXPECT_GE(area, 0) << c.why;
        else
            EXPECT_GT(area, 0) << c.why;
        EXPECT_LE(area, hullArea(c.curves) + perimeter * PlanarSubdivision::minDist) << c.why;
        if (c.area >= 0) {
            EXPECT_NEAR(area, c.area, perimeter * PlanarSubdivision::minDist) << c.why;
        }
    }
}

TEST(PlanarSubdivision, CurvesAlongOneAnotherAreKeptOnce) {
    // Overlapping pieces of one line, one repeated, and arcs of one circle overlapping.
    PlanarSubdivision ps = makeSubdivision(
        {line(0, 0, 6, 0), line(2, 0, 9, 0), line(2, 0, 9, 0), line(9, 0, 9, 3), line(9, 3, 0, 3), line(0, 3, 0, 0),
         arcAt(4, 3, 2, 0, PI), arcAt(4, 3, 2, PI / 2, PI), arcAt(4, 3, 2, PI / 4, 3 * PI / 4)},
        false);
    auto const t = counts(ps);
    EXPECT_EQ(t.vertices - t.edges + t.faces, 1 + t.components);
    EXPECT_EQ(t.faces, 3);
    EXPECT_NEAR(totalArea(ps.getProfiles()), 27 + 2 * PI, 1e-9);
}

TEST(PlanarSubdivision, AnArcThatDipsOutOfABoxMeetsWhatLiesThereFirst) {
    // The last half circle leaves a leaf box across one edge and comes back into it: the crossing in
    // the leaf beyond the dip is not the first one; a curve in the dip is crossed before it. Missing
    // that left a circle hollow. Circles of two halves, exact and at an offset of 1e3.
    struct Case {
        char const* why;
        Vector2D lo, hi;
        double tol;
        std::vector<TestCurve> curves;
        std::vector<Vector2D> inside;
    };
    std::vector<Case> const cases = {
        {"overlapping circles",
         {-34.67128015896356, -28.11151837374895},
         {26.543441123399646, 33.10320290861426},
         0.01,
         {{{-0.8696857444900123, 2.2532624656118974},
           {3.146553586450678, 2.2532624656118965},
           {1.138433920980333, 2.253262465611897},
           true},
          {{5.14000819114116, 3.1849170646429847}, {-1.7458162446688579, 5.179296968734091}, {}, false},
          {{-9.307868152256145, 16.52702782381558}, {-10.889166193214063, -13.588279168395111}, {}, false},
          {{13.295675426302306, 7.581109387616888},
           {0.24169346798177838, 7.5811093876168885},
           {6.768684447142043, 7.581109387616888},
           true},
          {{0.24169346798177838, 7.5811093876168885},
           {13.295675426302306, 7.581109387616886},
           {6.768684447142043, 7.581109387616888},
           true},
          {{1.5977816965104523, 7.4496125396400465},
           {-17.82697392582911, 7.449612539640047},
           {-8.114596114659328, 7.4496125396400465},
           true},
          {{-17.82697392582911, 7.449612539640047},
           {1.5977816965104523, 7.449612539640044},
           {-8.114596114659328, 7.4496125396400465},
           true},
          {{-1.3109682389609691, -6.436161452002288},
           {-20.697549154000036, -6.436161452002287},
           {-11.004258696480502, -6.436161452002288},
           true},
          {{5.980262710500129, 10.109021329896434},
           {10.143932103137093, 16.66483369577297},
           {6.783894736769689, 14.198728253589728},
           true},
          {{-4.269774207712338, 10.148227631673883},
           {-23.124018563680963, 10.148227631673885},
           {-13.69689638569665, 10.148227631673883},
           true},
          {{-23.124018563680963, 10.148227631673885},
           {-4.269774207712338, 10.148227631673882},
           {-13.69689638569665, 10.148227631673883},
           true}},
         {{-13.69689638569665, 10.148227631673883},
          {-20, 12},
          {-8.114596114659328, 7.4496125396400465},
          {6.768684447142043, 7.581109387616888}}},
        {"circles at an offset of 1e3",
         {859.4335723725306, 863.4663354955045},
         {1159.7236913203615, 1163.7564544433353},
         0.0001,
         {{{1009.8547236594108, 1064.5441386992568}, {1103.2931130032093, 894.2953473902876}, {}, false},
          {{959.552133636976, 952.1960637963724},
           {1000.4933114456827, 935.3458654734144},
           {981.4181371570555, 947.1614243080876},
           true},
          {{1057.0911321699668, 1070.1177030387078}, {939.133398007185, 941.5131418725471}, {}, false},
          {{1083.3376490516816, 1019.3623262655282},
           {1030.8796260107147, 1019.3623262655282},
           {1057.1086375311982, 1019.3623262655282},
           true},
          {{1030.8796260107147, 1019.3623262655282},
           {1083.3376490516816, 1019.3623262655282},
           {1057.1086375311982, 1019.3623262655282},
           true},
          {{1086.5358381299443, 990.9296682605632},
           {979.3465026023448, 990.9296682605632},
           {1032.9411703661447, 990.9296682605632},
           true},
          {{979.3465026023448, 990.9296682605632},
           {1086.5358381299443, 990.9296682605632},
           {1032.9411703661447, 990.9296682605632},
           true},
          {{1085.3724726816336, 979.8235010452784},
           {1008.6365168552625, 1038.6965211025502},
           {1032.9411703661447, 990.9296682605632},
           true},
          {{972.7169297176823, 939.3872657485844}, {915.8641506896829, 1132.9274425485523}, {}, false},
          {{955.9802628737588, 1022.4949998748511},
           {917.6179355020201, 1022.4949998748511},
           {936.7990991878894, 1022.4949998748511},
           true},
          {{917.6179355020201, 1022.4949998748511},
           {955.9802628737588, 1022.4949998748511},
           {936.7990991878894, 1022.4949998748511},
           true}},
         {{1032.9411703661447, 990.9296682605632},
          {1057.1086375311982, 1019.3623262655282},
          {936.7990991878894, 1022.4949998748511}}},
    };
    for (Case const& c : cases) {
        PlanarSubdivision ps(Region(c.lo, c.hi), c.tol, false);
        for (TestCurve const& k : c.curves) {
            if (k.arc)
                ps.addSegment(k.a, k.b, k.c, NONE, true);
            else
                ps.addSegment(k.a, k.b, NONE, true);
        }
        auto const profiles = ps.getProfiles();
        for (Vector2D const& p : c.inside) {
            EXPECT_FALSE(ps.inExteriorFace(p)) << c.why << " at " << p.getX() << ", " << p.getY();
            EXPECT_TRUE(insideAny(profiles, p)) << c.why << " at " << p.getX() << ", " << p.getY();
        }
    }
}

/// The curves in a subdivision of the square from lo to hi whose root 33 short lines near its upper left
/// corner have split first, so that leaf boxes meet along its middle lines.
PlanarSubdivision withSplitRoot(Vector2D const& lo, Vector2D const& hi, std::vector<TestCurve> const& curves,
                                bool removeInner) {
    PlanarSubdivision ps(Region(lo, hi), 0.001, removeInner);
    for (int k = 0; k < 33; ++k)
        ps.addSegment({lo.getX() + 0.5 + 0.1 * k, hi.getY() - 3}, {lo.getX() + 0.5 + 0.1 * k, hi.getY() - 2}, NONE,
                      true);
    for (TestCurve const& k : curves) {
        if (k.arc)
            ps.addSegment(k.a, k.b, k.c, NONE, true);
        else
            ps.addSegment(k.a, k.b, NONE, true);
    }
    return ps;
}

TEST(PlanarSubdivision, AnArcThatLeavesItsBoxAtItsStartMeetsWhatLiesBeyond) {
    // Each arc starts in one leaf box and is out of it at once: a hair below the box's top edge,
    // rising through it, or on the box's right edge, along it and bending away. Taken for an arc that
    // stays in its first leaf, it passed the lines beyond without a vertex, and the outline came out
    // wrong or not at all. The region's halves meet 2e-7 above the axis in the first case, on x = 0 in
    // the second.
    struct Case {
        char const* why;
        Vector2D lo, hi;
        std::vector<TestCurve> curves;
        double area;
        std::vector<Vector2D> inside, outside;
    };
    double const lift = 2e-7;
    std::vector<Case> const cases = {
        {"a half disc on the axis under a rectangle",
         {-8, -8 + lift},
         {8, 8 + lift},
         {line(-4, 0.5, 0, 0.5),
          line(0, 0.5, 0, 2),
          line(0, 2, -4, 2),
          line(-4, 2, -4, 0.5),
          line(-3, 0, -1, 0),
          {{-1, 0}, {-3, 0}, {-2, 0}, true}},
         6 + 0.5 * std::sqrt(0.75) + PI / 6,
         {{-2, 0.25}, {-1.2, 0.3}, {-2, 1.5}, {-2, 0.6}},
         {{-2, 2.5}, {-0.5, 0.25}, {-3.7, 0.25}, {-2, -0.5}}},
        {"a circle from the edge of its box, a line up into its lower half",
         {-8, -8},
         {8, 8},
         {{{0, 0}, {2, -0.0}, {1, 0}, true}, {{2, 0}, {0, 0}, {1, 0}, true}, line(1, -2, 1, -0.5)},
         PI,
         {{0.5, -0.5}, {1.5, -0.5}, {1.2, -0.9}, {1, 0.5}},
         {{1.2, -1.1}, {0.5, -1.5}, {-0.5, 0}}},
    };
    for (Case const& c : cases) {
        for (bool const removeInner : {false, true}) {
            PlanarSubdivision const ps = withSplitRoot(c.lo, c.hi, c.curves, removeInner);
            auto const profiles = ps.getProfiles();
            expectClosedCounterclockwise(profiles);
            // The short lines are outlines of no area.
            EXPECT_NEAR(totalArea(profiles), c.area, 1e-9) << c.why << (removeInner ? ", outlines only" : "");
            for (Vector2D const& p : c.inside) {
                EXPECT_FALSE(ps.inExteriorFace(p)) << c.why << " at " << p.getX() << ", " << p.getY();
                EXPECT_TRUE(insideAny(profiles, p)) << c.why << " at " << p.getX() << ", " << p.getY();
            }
            for (Vector2D const& p : c.outside) {
                EXPECT_TRUE(ps.inExteriorFace(p)) << c.why << " at " << p.getX() << ", " << p.getY();
                EXPECT_FALSE(insideAny(profiles, p)) << c.why << " at " << p.getX() << ", " << p.getY();
            }
        }
    }
}

TEST(PlanarSubdivision, AnArcLeavesItsBoxWhereItFirstCrossesOut) {
    // The half circle leaves its leaf box (the lower right quarter) upward, comes back into it and
    // leaves it again to the left. Taken out across the left edge, the first in the order of the edges,
    // it passed the rectangle in the box above without a vertex. The outline bounds the half disc of
    // radius 2.2 and the 2 x 2.5 rectangle, which overlap where the arc's top passes over x = 1 to 3:
    // 2.42 pi + 5 - (sqrt(3.84) + 4.84 asin(1 / 2.2) - 3).
    std::vector<TestCurve> const curves = {line(1, 0.5, 3, 0.5),    line(3, 0.5, 3, 3),
                                           line(3, 3, 1, 3),        line(1, 3, 1, 0.5),
                                           line(-0.2, -1, 4.2, -1), {{4.2, -1}, {-0.2, -1}, {2, -1}, true}};
    double const area = 2.42 * PI + 8 - std::sqrt(3.84) - 4.84 * std::asin(1 / 2.2);
    for (bool const removeInner : {false, true}) {
        PlanarSubdivision const ps = withSplitRoot({-8, -8}, {8, 8}, curves, removeInner);
        auto const profiles = ps.getProfiles();
        expectClosedCounterclockwise(profiles);
        EXPECT_NEAR(totalArea(profiles), area, 1e-9) << (removeInner ? "outlines only" : "all kept");
        for (Vector2D const& p : {Vector2D(2, 0.7), Vector2D(2, -0.5), Vector2D(1.5, 2), Vector2D(0.2, -0.5)}) {
            EXPECT_FALSE(ps.inExteriorFace(p)) << p.getX() << ", " << p.getY();
            EXPECT_TRUE(insideAny(profiles, p)) << p.getX() << ", " << p.getY();
        }
        for (Vector2D const& p : {Vector2D(0.5, 1.5), Vector2D(3.5, 1), Vector2D(2, 3.5)}) {
            EXPECT_TRUE(ps.inExteriorFace(p)) << p.getX() << ", " << p.getY();
            EXPECT_FALSE(insideAny(profiles, p)) << p.getX() << ", " << p.getY();
        }
    }
}

TEST(PlanarSubdivision, ArcsOfOneCircleWithRoundedEndsCloseIt) {
    // Four overlapping arcs of one circle with their ends rounded to floats: each piece takes the
    // centre that its own ends agree on, and two of them lie a hair more than minDist apart. The last
    // arc leaves a vertex along the third and goes on beyond its end; it was taken to run along it up
    // to its next meeting, near its own end, and the quarter between was left out, so the circle never
    // closed. The disc's area, within the rounding of its radius.
    Vector2D const c(-15.172513008117676, 14.676275253295898);
    std::vector<TestCurve> const curves = {
        {{-7.281807899475098, 14.430274963378906}, {-15.342094421386719, 22.568992614746094}, c, true},
        {{-9.01648998260498, 9.733894348144531}, {-8.504880905151367, 18.90314483642578}, c, true},
        {{-11.389618873596191, 21.605449676513672}, {-19.293790817260742, 7.942864894866943}, c, true},
        {{-22.73956298828125, 16.926494598388672}, {-8.928175926208496, 9.845953941345215}, c, true}};
    double const r = (curves[0].a - c).getModulus();
    for (bool const removeInner : {false, true}) {
        PlanarSubdivision const ps = makeSubdivision(curves, removeInner, 30);
        auto const profiles = ps.getProfiles();
        expectClosedCounterclockwise(profiles);
        EXPECT_NEAR(totalArea(profiles), PI * r * r, 1e-4) << (removeInner ? "outlines only" : "all kept");
        for (double const degrees : {0.0, 100.0, 200.0, 260.0, 280.0, 300.0}) {
            double const a = degrees * PI / 180;
            Vector2D const p = c + Vector2D(std::cos(a), std::sin(a)) * (r - 0.01);
            EXPECT_FALSE(ps.inExteriorFace(p)) << degrees;
            EXPECT_TRUE(insideAny(profiles, p)) << degrees;
            EXPECT_TRUE(ps.inExteriorFace(c + Vector2D(std::cos(a), std::sin(a)) * (r + 0.01))) << degrees;
        }
    }
}

TEST(PlanarSubdivision, AStraightPieceAcrossTheGapBetweenNearArcsJoinsThem) {
    // Two arcs about one centre, 4e-5 apart in radius: more than minDist, less than the tolerance. The
    // square's bottom edge crosses both, and the piece between the two crossings lies along either arc
    // within the tolerance. The inner arc ends inside the square, so that piece is the only way round
    // the square; refused as covered by an arc, it left the square open, and most of it fell outside. The gap between
    // the arcs is no part of the square's inside, so its area falls short of 9 by that of the gap, less than 4e-5 times
    // the length of arc in the square.
    std::vector<TestCurve> const curves = {arcAt(0, 0, 5, -120 * PI / 180, -45 * PI / 180),
                                           arcAt(0, 0, 5 + 4e-5, -100 * PI / 180, 60 * PI / 180),
                                           line(1, -4, 4, -4),
                                           line(4, -4, 4, -1),
                                           line(4, -1, 1, -1),
                                           line(1, -1, 1, -4)};
    for (bool const removeInner : {false, true}) {
        PlanarSubdivision const ps = makeSubdivision(curves, removeInner, 8);
        auto const profiles = ps.getProfiles();
        expectClosedCounterclockwise(profiles);
        EXPECT_LE(totalArea(profiles), 9 + 1e-9) << (removeInner ? "outlines only" : "all kept");
        EXPECT_GE(totalArea(profiles), 9 - 4e-5 * 2) << (removeInner ? "outlines only" : "all kept");
        for (Vector2D const& p : {Vector2D(1.5, -1.5), Vector2D(2, -3.5), Vector2D(3.5, -3.5), Vector2D(3.8, -3.8)}) {
            EXPECT_FALSE(ps.inExteriorFace(p)) << p.getX() << ", " << p.getY();
            EXPECT_TRUE(insideAny(profiles, p)) << p.getX() << ", " << p.getY();
        }
        for (Vector2D const& p : {Vector2D(0.5, -0.5), Vector2D(4.5, -2), Vector2D(2, -4.5)})
            EXPECT_TRUE(ps.inExteriorFace(p)) << p.getX() << ", " << p.getY();
    }
}

TEST(PlanarSubdivision, AStraightPieceAcrossTheGapBetweenNearArcsClosesAFace) {
    // As above, but the inner arc is joined to the outline already when the piece across the gap comes:
    // the right side of the box reaches the inner arc first, and the piece from there up to the outer arc
    // closes the face under the outer arc. Refused as covered by an arc, it left that face open, and
    // with outlines only nothing of the box was left. The outline is the box below the outer circle.
    std::vector<TestCurve> const curves = {arcAt(0, 0, 5, -10 * PI / 180, 100 * PI / 180),
                                           arcAt(0, 0, 5 - 4e-5, 20 * PI / 180, 60 * PI / 180), line(1, 0, 3, 0),
                                           line(1, 0, 1, 6), line(3, 0, 3, 6)};
    auto underCircle = [](double x) { return 0.5 * (x * std::sqrt(25 - x * x) + 25 * std::asin(x / 5)); };
    double const area = underCircle(3) - underCircle(1);
    for (bool const removeInner : {false, true}) {
        PlanarSubdivision const ps = makeSubdivision(curves, removeInner, 8);
        auto const profiles = ps.getProfiles();
        expectClosedCounterclockwise(profiles);
        EXPECT_NEAR(totalArea(profiles), area, 1e-6) << (removeInner ? "outlines only" : "all kept");
        for (Vector2D const& p : {Vector2D(1.5, 0.5), Vector2D(2.9, 3.9), Vector2D(2.6, 4.2), Vector2D(1.1, 4.8)}) {
            EXPECT_FALSE(ps.inExteriorFace(p)) << p.getX() << ", " << p.getY();
            EXPECT_TRUE(insideAny(profiles, p)) << p.getX() << ", " << p.getY();
        }
        for (Vector2D const& p : {Vector2D(2, -0.5), Vector2D(2, 4.9), Vector2D(3.5, 2), Vector2D(0.5, 2)})
            EXPECT_TRUE(ps.inExteriorFace(p)) << p.getX() << ", " << p.getY();
    }
}

TEST(PlanarSubdivision, AnEdgeCutOnTheAxisMeetsItThere) {
    // A curve that starts on an edge where the edge crosses the axis cuts it there, and the edge's
    // component meets the axis at that vertex: joined to a component that meets it elsewhere, the two
    // close along the axis between. Taken as a plain union, the cut vertex lost its place on the axis,
    // and the outline came out open there.
    struct Case {
        char const* why;
        Vector2D lo, hi;
        std::vector<TestCurve> curves;
        double area;
        std::vector<Vector2D> inside;
    };
    std::vector<Case> const cases = {
        {"a line from where another crosses the axis",
         {-8, -8},
         {8, 8},
         {line(1.5, 2, -4, 0), line(-1, -1, 3, 3), line(0, 0, -1, 4)},
         8.0 / 3,
         {{-1, 0.5}, {-3, 0.2}}},
        {"an arc from where a line crosses the axis, at an offset of 1e3",
         {993.875, -6.125},
         {1007.125, 7.125},
         {line(1000, -1, 1002, 1), {{1001, 0}, {1002, 1}, {1001, 1}, true}, line(999, 0, 1001, -1)},
         2.0 / 3 + PI / 4 - 0.5,
         {{1000.3, -0.3}, {1001.8, 0.5}}},
    };
    for (Case const& c : cases) {
        for (bool const removeInner : {false, true}) {
            PlanarSubdivision ps(Region(c.lo, c.hi), 0.001, removeInner);
            for (TestCurve const& k : c.curves) {
                if (k.arc)
                    ps.addSegment(k.a, k.b, k.c, NONE, true);
                else
                    ps.addSegment(k.a, k.b, NONE, true);
            }
            auto const profiles = ps.getProfiles();
            expectClosedCounterclockwise(profiles);
            EXPECT_NEAR(totalArea(profiles), c.area, 1e-9) << c.why << (removeInner ? ", outlines only" : "");
            for (Vector2D const& p : c.inside) {
                EXPECT_FALSE(ps.inExteriorFace(p)) << c.why << " at " << p.getX() << ", " << p.getY();
                EXPECT_TRUE(insideAny(profiles, p)) << c.why << " at " << p.getX() << ", " << p.getY();
            }
        }
    }
}

TEST(PlanarSubdivision, APieceDroppedInsideStillMeetsTheAxis) {
    // A half circle from the axis into a rectangle that crosses the axis, or out of it: the piece
    // inside the rectangle goes, with outlines only, but its end on the axis is still where the half
    // circle's component meets the axis, and the axis closes the half disc up to there as it does with
    // every edge kept. Dropped with the piece, that root left the half disc open along the axis.
    // The outline bounds the 3 x 3 rectangle and the half disc of radius 2.5, which overlap in a 1 x 2
    // rectangle beside a slice of the disc: 9 + 3.125 pi - 2 - (3.125 (pi / 2 - asin(0.6)) - 1.5).
    struct Case {
        char const* why;
        std::vector<TestCurve> curves;
        std::vector<Vector2D> inside, outside;
    };
    std::vector<Case> const cases = {
        {"ending inside",
         {line(-1, -2, 2, -2),
          line(2, -2, 2, 1),
          line(2, 1, -1, 1),
          line(-1, 1, -1, -2),
          {{-4, 0}, {1, 0}, {-1.5, 0}, true}},
         {{-3, -1}, {-0.5, 0.5}, {-3.9, -0.1}},
         {{-3.5, 0.5}, {0.5, -2.3}, {-4.1, -0.1}}},
        {"starting inside",
         {line(-1, -1, 2, -1),
          line(2, -1, 2, 2),
          line(2, 2, -1, 2),
          line(-1, 2, -1, -1),
          {{1, 0}, {-4, 0}, {-1.5, 0}, true}},
         {{-3, 1}, {-0.5, -0.5}, {-3.9, 0.1}},
         {{-3.5, -0.5}, {0.5, 2.3}, {-4.1, 0.1}}},
    };
    double const area = 8.5 + 3.125 * (PI / 2 + std::asin(0.6));
    for (Case const& c : cases) {
        for (bool const removeInner : {false, true}) {
            PlanarSubdivision const ps = makeSubdivision(c.curves, removeInner, 8);
            auto const profiles = ps.getProfiles();
            expectClosedCounterclockwise(profiles);
            EXPECT_NEAR(totalArea(profiles), area, 1e-9) << c.why << (removeInner ? ", outlines only" : "");
            for (Vector2D const& p : c.inside) {
                EXPECT_FALSE(ps.inExteriorFace(p)) << c.why << " at " << p.getX() << ", " << p.getY();
                EXPECT_TRUE(insideAny(profiles, p)) << c.why << " at " << p.getX() << ", " << p.getY();
            }
            for (Vector2D const& p : c.outside) {
                EXPECT_TRUE(ps.inExteriorFace(p)) << c.why << " at " << p.getX() << ", " << p.getY();
                EXPECT_FALSE(insideAny(profiles, p)) << c.why << " at " << p.getX() << ", " << p.getY();
            }
        }
    }
}

TEST(PlanarSubdivision, AFanOfNearlyCoincidentEdgesGoesIn) {
    // Chords from 32-bit corners, a hundredth of a millimetre apart: a curve starts on an edge and leaves
    // it at a hair's angle beside another, and the cuts about the vertex made there would join it away
    // again, so that the walk cut the same edge at the same place for ever.
    std::vector<TestCurve> const fan = {
        line(-49.951644897460938, 2.1983951336081349, -49.944739587641244, 2.3448157985110485),
        line(-49.951644897460938, 2.1984059835295962, -49.944727686597822, 2.3452835730718986),
        line(-49.944727686597822, 2.3452835730718986, -49.936847686767578, 2.5122158506625984),
        line(-49.951644897460938, 2.1984059835295962, -49.944739587641244, 2.3446316243587524),
        line(-49.944739587641244, 2.3446316243587524, -49.936847686767578, 2.5122158506625984),
        line(-49.951644897460938, 2.1984059835295962, -49.944727686597822, 2.3450796639815081)};
    PlanarSubdivision const ps = makeSubdivision(fan, true);
    auto const profiles = ps.getProfiles();
    ASSERT_EQ(profiles.size(), 1u);
    // The outline runs along the fan and the fan along the outline, within the snapping of its vertices.
    auto nearOutline = [&](Vector2D const& p) {
        double nearest = INFINITY;
        for (Boundary2D::Entity const& e : profiles.front()->entities)
            nearest =
                std::min(nearest, distanceTo(line(e.start.getX(), e.start.getY(), e.end.getX(), e.end.getY()), p));
        return nearest;
    };
    auto nearFan = [&](Vector2D const& p) {
        double nearest = INFINITY;
        for (TestCurve const& k : fan)
            nearest = std::min(nearest, distanceTo(k, p));
        return nearest;
    };
    for (int k = 0; k <= 10; ++k) {
        double const t = k / 10.0;
        for (TestCurve const& c : fan)
            EXPECT_LT(nearOutline(c.a + (c.b - c.a) * t), 1e-5);
        for (Boundary2D::Entity const& e : profiles.front()->entities)
            EXPECT_LT(nearFan(e.start + (e.end - e.start) * t), 1e-5);
    }
}

/// Euler's formula for the whole arrangement; area and point location of both settings against the
/// raster.
void expectAgreesWithARaster(std::vector<TestCurve> const& curves, std::string const& why) {
    PlanarSubdivision const full = makeSubdivision(curves, false);
    PlanarSubdivision const outline = makeSubdivision(curves, true);
    auto const t = counts(full);
    EXPECT_EQ(t.vertices - t.edges + t.faces, 1 + t.components) << why;

    Raster const raster(curves, -45, 45, 180);
    auto const [enclosed, unsure] = raster.getArea();
    double const area = totalArea(outline.getProfiles());
    EXPECT_NEAR(area, enclosed + unsure / 2, unsure / 2 + 1e-9) << why;
    EXPECT_NEAR(totalArea(full.getProfiles()), area, 1e-6 * (1 + area)) << why;
    expectClosedCounterclockwise(outline.getProfiles());
    for (int j = 0; j < raster.n; j += 3) {
        for (int i = 0; i < raster.n; i += 3) {
            int const s = raster.state[j * raster.n + i];
            if (s == 2) continue;
            Vector2D const p = raster.center(i, j);
            EXPECT_EQ(outline.inExteriorFace(p), s == 1) << why << " at " << p.getX() << " " << p.getY();
            EXPECT_EQ(full.inExteriorFace(p), s == 1) << why;
        }
    }
}

TEST(PlanarSubdivision, RandomLinesAndArcsAgreeWithARaster) {
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round)
        expectAgreesWithARaster(randomArrangement(rng), "round " + std::to_string(round));
}

TEST(PlanarSubdivision, RandomArrangementsAcrossTheAxisAgreeWithARaster) {
    // Curves across the axis with their mirror images, which meet them on it, and arches standing on
    // it: the pieces that touch the axis are joined along it, and in an arrangement symmetric about it
    // that joint lies inside what is enclosed already.
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> coordinate(-30, 30), height(-8, 8), radius(1, 12), angle(0, 2 * PI);
    for (int round = 0; round < 40; ++round) {
        std::vector<TestCurve> half;
        auto withMirrors = [&]() {
            std::vector<TestCurve> all = half;
            for (TestCurve const& k : half)
                all.push_back(mirrored(k));
            return all;
        };
        int const count = 4 + static_cast<int>(rng() % 6);
        for (int k = 0; k < count; ++k) {
            std::size_t const before = half.size();
            switch (rng() % 4) {
                case 0:
                    half.push_back(line(coordinate(rng), height(rng), coordinate(rng), height(rng)));
                    break;
                case 1: {  // an arch from the axis to the axis in two halves, centred on the axis or not
                    double const cx = coordinate(rng) / 2, r = radius(rng), cy = rng() % 2 ? 0.0 : height(rng) / 4;
                    double const a = std::asin(std::clamp(-cy / r, -1.0, 1.0));
                    TestCurve right = arcAt(cx, cy, r, a, PI / 2), left = arcAt(cx, cy, r, PI / 2, PI - a);
                    right.a = {right.a.getX(), 0};
                    left.b = {left.b.getX(), 0};
                    half.push_back(right);
                    half.push_back(left);
                    break;
                }
                case 2: {
                    double const a = angle(rng);
                    half.push_back(
                        arcAt(coordinate(rng) / 2, height(rng), radius(rng), a, a + 0.5 + 2 * angle(rng) / 5));
                    break;
                }
                default:  // standing on the axis
                    half.push_back(line(coordinate(rng), 0, coordinate(rng), std::fabs(height(rng)) + 1));
                    break;
            }
            if (anyEndNearAnother(withMirrors())) half.resize(before);
        }
        expectAgreesWithARaster(withMirrors(), "round " + std::to_string(round));
    }
}

/// A closed outline for a spun profile, and the same curves as counterclockwise pieces for the raster.
struct Loop {
    std::vector<Boundary2D::Entity> entities;
    std::vector<TestCurve> pieces;
};

/// A circle in one to four arcs, either way round, or a triangle; many of them cross the axis.
Loop randomLoop(std::mt19937& rng) {
    std::uniform_real_distribution<double> x(-22, 22), y(-8, 8), radius(2, 9), angle(0, 2 * PI);
    using E = Boundary2D::Entity;
    Loop loop;
    // Near the axis an outline meets its mirror image or keeps well apart from it: a corner on the axis or
    // away from it, a circle across it or away from it.
    auto awayFromTheAxis = [&](double far) {
        double v = 0;
        while (std::fabs(v) < 2.5)
            v = far * y(rng);
        return v;
    };
    if (rng() % 3 == 0) {
        Vector2D p[3];
        do {
            for (Vector2D& v : p)
                v = {x(rng) * 1.25, rng() % 6 == 0 ? 0.0 : awayFromTheAxis(1.5)};
        } while (std::fabs(Vector2D::cross(p[1] - p[0], p[2] - p[0])) <
                 3 * std::max({(p[1] - p[0]).getModulus(), (p[2] - p[1]).getModulus(), (p[0] - p[2]).getModulus()}));
        for (int k = 0; k < 3; ++k) {
            loop.entities.push_back(E::getLine(p[k], p[(k + 1) % 3]));
            loop.pieces.push_back({p[k], p[(k + 1) % 3], {}, false});
        }
        return loop;
    }
    Vector2D const c(x(rng), y(rng));
    double r = radius(rng);
    while (std::fabs(std::fabs(c.getY()) - r) < 2.5)
        r = radius(rng);
    double const a0 = angle(rng);
    int const arcs = 1 + static_cast<int>(rng() % 4);
    bool const clockwise = rng() % 2 == 1;
    std::vector<Vector2D> at;
    for (int k = 0; k < arcs; ++k)
        at.push_back(arcAt(c.getX(), c.getY(), r, a0 + 2 * PI * k / arcs, a0 + 2 * PI * (k + 1) / arcs).a);
    at.push_back(at.front());
    for (int k = 0; k < arcs; ++k) {
        loop.entities.push_back(clockwise ? E::getArc(at[arcs - k], at[arcs - k - 1], c, true)
                                          : E::getArc(at[k], at[k + 1], c, false));
    }
    int const pieces = std::max(arcs, 2);
    for (int k = 0; k < pieces; ++k)
        loop.pieces.push_back(arcAt(c.getX(), c.getY(), r, a0 + 2 * PI * k / pieces, a0 + 2 * PI * (k + 1) / pieces));
    return loop;
}

/// How near the curve k comes to the curve l, as far as a raster can tell.
double nearestApproach(TestCurve const& k, TestCurve const& l) {
    double const r = (k.a - k.c).getModulus();
    double const a0 = std::atan2(k.a.getY() - k.c.getY(), k.a.getX() - k.c.getX());
    double sweep = std::atan2(k.b.getY() - k.c.getY(), k.b.getX() - k.c.getX()) - a0;
    while (sweep <= 0)
        sweep += 2 * PI;
    double const length = k.arc ? r * sweep : (k.b - k.a).getModulus();
    int const samples = 1 + static_cast<int>(length / 0.05);
    double nearest = std::numeric_limits<double>::infinity();
    for (int s = 0; s <= samples; ++s) {
        double const t = double(s) / samples;
        Vector2D const p =
            k.arc ? k.c + Vector2D(std::cos(a0 + t * sweep), std::sin(a0 + t * sweep)) * r : k.a + (k.b - k.a) * t;
        nearest = std::min(nearest, distanceTo(l, p));
    }
    return nearest;
}

/// Whether the curves k and l cross or touch.
bool curvesMeet(TestCurve const& k, TestCurve const& l) {
    using PS = PlanarSubdivision;
    if (k.arc && l.arc) return PS::intersectArcArcSimple(k.a, k.b, k.c, l.a, l.b, l.c).size() > 0;
    if (k.arc) return PS::intersectSegmentArcSimple(l.a, l.b, k.a, k.b, k.c).size() > 0;
    if (l.arc) return PS::intersectSegmentArcSimple(k.a, k.b, l.a, l.b, l.c).size() > 0;
    Vector2D x;
    return PS::intersectSegmentLine(k.a, k.b, l.a, l.b, x, 0) && PS::segmentContainsPoint(l.a, l.b, x, 0, false);
}

TEST(SpunProfile, RandomLinesAndArcsFoldIntoTheirUnion) {
    // The outlines folded about the axis and joined: against a raster of the outlines and their mirror
    // images, the complete profile is what that raster encloses, the half profile its upper half.
#ifdef NDEBUG
    int const rounds = 40;
#else
    int const rounds = 12;
#endif
    std::mt19937 rng(23);
    for (int round = 0; round < rounds; ++round) {
        // Each outline and its mirror image, apart from every other or meeting it: a raster cannot tell a
        // narrow gap from a joint. Outlines that come near without meeting leave a real gap, however
        // narrow.
        std::vector<Loop> loops;
        std::vector<std::vector<TestCurve>> drawn;
        auto nearAnother = [&](std::vector<TestCurve> const& added) {
            for (auto const& other : drawn) {
                double nearest = std::numeric_limits<double>::infinity();
                bool meet = false;
                for (TestCurve const& k : added) {
                    for (TestCurve const& l : other) {
                        nearest = std::min({nearest, nearestApproach(k, l), nearestApproach(l, k)});
                        meet = meet || curvesMeet(k, l);
                    }
                }
                if (nearest < 1e-9) meet = true;
                if (!meet && nearest < 2.5) return true;
            }
            return false;
        };
        int const count = 3 + static_cast<int>(rng() % 6);
        for (int k = 0; k < count; ++k) {
            Loop const loop = randomLoop(rng);
            std::vector<TestCurve> image;
            for (TestCurve const& piece : loop.pieces)
                image.push_back(mirrored(piece));
            if (nearAnother(loop.pieces)) continue;
            drawn.push_back(loop.pieces);
            if (nearAnother(image)) {
                drawn.pop_back();
                continue;
            }
            drawn.push_back(image);
            loops.push_back(loop);
        }
        auto rasterCurves = [&]() {
            std::vector<TestCurve> curves;
            for (auto const& d : drawn)
                curves.insert(curves.end(), d.begin(), d.end());
            return curves;
        };
        Raster const raster(rasterCurves(), -45, 45, 180);
        auto const [enclosed, unsure] = raster.getArea();
        bool const complete = round % 2 == 0;
        double const share = complete ? 1.0 : 0.5;
        std::string const why = "round " + std::to_string(round) + (complete ? ", complete" : ", half");

        SpunProfile profile(Vector3D(), Vector3D(0, 0, 1), 0.001, complete, true);
        BoundingBox3D box;
        box.add({-40, -40, -40});
        box.add({40, 40, 40});
        profile.setBoundingBox(box);
        for (Loop const& l : loops) {
            Boundary2D outline;
            for (Boundary2D::Entity const& e : l.entities)
                outline.add(e);
            profile.addProfile(outline);
        }
        ASSERT_TRUE(profile.onClose()) << why;
        auto const profiles = profile.getProfiles();
        expectClosedCounterclockwise(profiles);
        EXPECT_NEAR(totalArea(profiles), share * (enclosed + unsure / 2), share * unsure / 2 + 1e-9) << why;
        for (int j = 0; j < raster.n; j += 3) {
            for (int i = 0; i < raster.n; i += 3) {
                int const s = raster.state[j * raster.n + i];
                if (s == 2) continue;
                Vector2D const p = raster.center(i, j);
                EXPECT_EQ(insideAny(profiles, p), s == 0 && (complete || p.getY() > 0))
                    << why << " at " << p.getX() << " " << p.getY();
            }
        }
    }
}

TEST(SpunProfile, OutlinesThatNearlyMeetKeepTheGapBetweenThem) {
    // Outlines a few hundredths apart: the pocket between them stays open through that gap, right down to
    // the axis, where a coarse raster would have seen them joined.
    using E = Boundary2D::Entity;
    auto triangle = [](Vector2D const& p, Vector2D const& q, Vector2D const& r) {
        return std::vector<E>{E::getLine(p, q), E::getLine(q, r), E::getLine(r, p)};
    };
    struct Case {
        std::vector<std::vector<E>> loops;
        bool complete;
        std::vector<Vector2D> inside, outside;
    };
    Vector2D const c(-20.762191486590268, 3.1030633284511744), s(-17.997621942767292, -2.8098494057877552),
        m(-23.526761030413244, 9.015976062690104);
    Case const cases[] = {
        // A circle across the axis and a triangle across it whose edge passes 0.026 outside the circle.
        {{{E::getArc(s, m, c, false), E::getArc(m, s, c, false)},
          triangle({0.37660532216503562, -11.428022028572215}, {-16.172478801050602, 7.8160988939639857},
                   {-1.5130213399140624, 3.5337718016677213})},
         false,
         {{-20, 1}, {-5, 2}},
         {{-13.25, 0.25}, {-11.75, 0.25}, {-15.803489649240948, 7.36732411513575}}},
        // Two triangles, a corner of one 0.019 outside an edge of the other.
        {{triangle({-27.069201352177593, -7.4331937379654711}, {-0.87919285976812311, -6.934196579922741},
                   {-4.1224186293804621, 0}),
          triangle({19.827931919446691, 8.2892850715207409}, {24.762731126564141, -3.3490607330114202},
                   {-4.0439726014639099, -9.2880164756600294})},
         true,
         {{-10, -5}, {-10, 5}, {15, -3}, {15, 3}},
         {{0.25, -4.25}, {0.25, 4.25}, {-0.873560070146867, -6.941846526398545}}},
    };
    for (Case const& k : cases) {
        SpunProfile profile(Vector3D(), Vector3D(0, 0, 1), 0.001, k.complete, true);
        BoundingBox3D box;
        box.add({-40, -40, -40});
        box.add({40, 40, 40});
        profile.setBoundingBox(box);
        for (auto const& loop : k.loops) {
            Boundary2D outline;
            for (E const& e : loop)
                outline.add(e);
            profile.addProfile(outline);
        }
        ASSERT_TRUE(profile.onClose());
        auto const profiles = profile.getProfiles();
        expectClosedCounterclockwise(profiles);
        for (Vector2D const& p : k.inside)
            EXPECT_TRUE(insideAny(profiles, p)) << p.getX() << " " << p.getY();
        for (Vector2D const& p : k.outside)
            EXPECT_FALSE(insideAny(profiles, p)) << p.getX() << " " << p.getY();
    }
}

TEST(PlanarSubdivision, StraightCurvesSnapToArcsWithinTheTolerance) {
    PlanarSubdivision ps(Region({-10, -10}, {10, 10}), 0.001, true);
    ps.addSegment(Vector2D(2, 5), Vector2D(-2, 5), Vector2D(0, 5), NONE, true);
    // A short chord of the arc lies along it and adds nothing.
    ps.addSegment(Vector2D(2 * std::cos(1.0), 5 + 2 * std::sin(1.0)),
                  Vector2D(2 * std::cos(1.01), 5 + 2 * std::sin(1.01)), NONE, true);
    EXPECT_EQ(counts(ps).edges, 1);
    // An end within the tolerance of the arc's end goes there; one near the circle goes onto it.
    ps.addSegment(Vector2D(2.0005, 5), Vector2D(4, 5), NONE, true);
    ps.addSegment(Vector2D(0, 7.0004), Vector2D(0, 9), NONE, true);
    auto const t = counts(ps);
    EXPECT_EQ(t.components, 1);
    EXPECT_EQ(t.edges, 4);
}

TEST(PlanarSubdivision, GeometryOfSegmentsAndArcs) {
    using PS = PlanarSubdivision;
    EXPECT_TRUE(PS::segmentContainsPoint({0, 0}, {1, 0}, {0.5, 1e-4}, 1e-12, false));
    EXPECT_FALSE(PS::segmentContainsPoint({0, 0}, {1, 0}, {0.5, 1e-4}, 1e-12, true));
    EXPECT_FALSE(PS::intersectLineLine({0, 0}, {1, 0}, {0, 1}, {1, 1}).first);
    EXPECT_EQ(PS::intersectLineLine({0, 0}, {1, 0}, {1, 0}, {1, 1}).second.first, Vector2D(1, 0));
    EXPECT_NEAR(PS::distSegmentArc({-0.5, 0}, {0.5, 0}, {1, 0}, {-1, 0}, {0, 0}), 1.0, 1e-12);
    Vector2D x;
    EXPECT_TRUE(PS::intersectSegmentLine({0, -1}, {0, 1}, {-5, 0.5}, {5, 0.5}, x, 0));
    EXPECT_EQ(x, Vector2D(0, 0.5));
    // Two quarter arcs of unit circles a unit apart meet once; arcs that touch give the point twice.
    auto const once = PS::intersectArcArcSimple({1, 0}, {0, 1}, {0, 0}, {2, 0}, {0, 0}, {1, 0});
    ASSERT_EQ(once.size(), 1u);
    EXPECT_NEAR(once.points[0].getX(), 0.5, 1e-12);
    EXPECT_NEAR(once.points[0].getY(), std::sqrt(0.75), 1e-12);
    EXPECT_EQ(PS::intersectArcArcSimple({0, -1}, {0, 1}, {0, 0}, {2, 1}, {2, -1}, {2, 0}).size(), 2u);
    EXPECT_EQ(PS::intersectSegmentArcSimple({-2, 0.5}, {2, 0.5}, {1, 0}, {-1, 0}, {0, 0}).size(), 2u);
    EXPECT_EQ(PlanarSubdivisionInspector::adjustedCenter(1, {1, 0}, {0, 1}), Vector2D(0, 0));
    EXPECT_EQ(PlanarSubdivisionInspector::adjustedCenter(1, {0, 1}, {1, 0}), Vector2D(1, 1));
}

TEST(PlanarSubdivision, LinesSharingAnEndMeetThereHoweverNearlyParallel) {
    // A short input piece ending on the far end of a long edge, 0.08 degrees apart, as a 100 m shaft gave.
    Vector2D const a(28756.451168551419, 10157.39091205552), b(28756.452849122823, 10157.391604778588);
    Vector2D const c(28517.638671875, 10058.565571445293);
    struct Case {
        char const* why;
        Vector2D p, q, r, s, at;
        double t;
    };
    for (auto const& [why, p, q, r, s, at, t] :
         {Case{"end shares the second end", a, b, c, b, b, 1.0}, Case{"end shares the first end", a, b, b, c, b, 1.0},
          Case{"start shares the second end", b, a, c, b, b, 0.0},
          Case{"start shares the first end", b, a, b, c, b, 0.0}}) {
        auto const crossing = PlanarSubdivision::intersectLineLine(p, q, r, s);
        EXPECT_TRUE(crossing.first) << why;
        EXPECT_EQ(crossing.second.first, at) << why;
        EXPECT_EQ(crossing.second.second, t) << why;
    }
}

TEST(PlanarSubdivision, IgnoresCurvesOutsideItsRegionOrNotFinite) {
    double const inf = std::numeric_limits<double>::infinity();
    PlanarSubdivision ps(Region({0, 0}, {10, 10}), 0.001, true);
    for (Vector2D const& end : {Vector2D(11, 1), Vector2D(inf, 1), Vector2D(std::nan(""), 1), Vector2D(1, 10)}) {
        test::ExpectedChecks checks;
        ps.addSegment({1, 1}, end, NONE, true);
        EXPECT_TRUE(checks.saw("root->containsPoint(orgIC.getA()) && root->containsPoint(orgIC.getB())"));
    }
    ps.addSegment({1, 1}, {1 + 1e-7, 1}, NONE, true);
    EXPECT_TRUE(ps.getProfiles().empty());
}

TEST(PlanarSubdivision, LongOutlinesNeedNoDeepStack) {
    // A saw-tooth of 20000 teeth closed below: one outline of 40003 edges, built and walked on a stack
    // of 1 MiB, which a recursion as deep as the outline would overflow.
    runOnSmallStack(std::size_t(1) << 20, [] {
        std::vector<TestCurve> curves;
        int const teeth = 20000;
        double const w = 80.0 / teeth;
        for (int k = 0; k < teeth; ++k) {
            curves.push_back(line(-40 + k * w, 1, -40 + (k + 0.5) * w, 2));
            curves.push_back(line(-40 + (k + 0.5) * w, 2, -40 + (k + 1) * w, 1));
        }
        curves.push_back(line(40, 1, 40, 0));
        curves.push_back(line(40, 0, -40, 0));
        curves.push_back(line(-40, 0, -40, 1));
        PlanarSubdivision ps = makeSubdivision(curves, true);
        auto const profiles = ps.getProfiles();
        ASSERT_EQ(profiles.size(), 1u);
        EXPECT_NEAR(profiles.front()->getSignedArea(), 80 + 40, 1e-6);
    });
}

TEST(PlanarSubdivision, ArcsBeyondAHalfTurnAndMirrorImages) {
    // Three quarters of a circle closed through its centre.
    PlanarSubdivision ps(Region({-10, -10}, {10, 10}), 0.001, true);
    PlanarSubdivision::InputCurve wide({2, 0}, {1, 1}, {2, 1}, false);
    {
        test::ExpectedChecks checks;
        ps.addSegment(wide, NONE, true);
        EXPECT_TRUE(checks.saw(
            "!orgIC.arc || (0 <= orgIC.getSweep() && orgIC.getSweep() <= Math::getPi() + Math::getEpsilon())",
            "geometry/geometry/spunprofile/PlanarSubdivisionInsertion"));
    }
    ps.addSegment(Vector2D(1, 1), Vector2D(2, 1), NONE, true);
    ps.addSegment(Vector2D(2, 1), Vector2D(2, 0), NONE, true);
    EXPECT_NEAR(totalArea(ps.getProfiles()), 0.75 * PI, 1e-9);
    EXPECT_TRUE(ps.inExteriorFace({1.5, 0.5}));
    EXPECT_FALSE(ps.inExteriorFace({2.5, 0.5}));

    PlanarSubdivision mirrored(Region({-10, -10}, {10, 10}), 0.001, true);
    mirrored.addMirroredArc({1, 0}, {-1, 0}, {0, 0});
    mirrored.addSegment(Vector2D(-1, 0), Vector2D(1, 0), NONE, true);
    EXPECT_FALSE(mirrored.inExteriorFace({0, -0.5}));
    EXPECT_TRUE(mirrored.inExteriorFace({0, 0.5}));
    EXPECT_EQ(PlanarSubdivision::mirrorPoint({3, 2}), Vector2D(3, -2));
}

}  // namespace
}  // namespace Velk

namespace Velk {
namespace {

void addSquare(PlanarSubdivision& ps, double low, double high, void const* tag) {
    Vector2D const c[4] = {{low, low}, {high, low}, {high, high}, {low, high}};
    for (int k = 0; k < 4; ++k)
        ps.addSegment(c[k], c[(k + 1) % 4], {tag, 0}, true);
}

using Chain = std::vector<std::pair<PlanarSubdivision::R<PlanarSubdivision::Segment>, bool>>;
using SideBases = std::vector<std::pair<const void*, bool>>;

double chainArea(Chain const& chain) {
    double twice = 0;
    for (auto const& [s, forward] : chain) {
        Vector2D const a = forward ? s->start->p : s->end->p, b = forward ? s->end->p : s->start->p;
        twice += Vector2D::cross(a, b);
    }
    return twice / 2;
}

TEST(PlanarSubdivision, BoundariesOfRegionsNotMarkedBad) {
    int const t = 0, s = 0;
    void const* T = &t;
    void const* S = &s;
    struct Case {
        char const* why;
        bool nested;
        SideBases bad, spreading;
        std::vector<double> areas;
    };
    for (Case const& c : {
             Case{"right side of a counterclockwise square: the outside", false, {{T, true}}, {}, {16}},
             Case{"left side: the inside; the outside's boundary", false, {{T, false}}, {}, {16}},
             Case{"outer face bad; ring and inside one region", true, {{T, true}}, {}, {16}},
             Case{"spreading toward the inside needs a bad ring", true, {{T, true}}, {{S, false}}, {16}},
             Case{"ring bad, spreading into the inside", true, {{T, false}}, {{S, false}}, {16}},
         }) {
        PlanarSubdivision ps(Region({-10, -10}, {10, 10}), 0.001, false);
        addSquare(ps, 0, 4, T);
        if (c.nested) addSquare(ps, 1, 3, S);
        auto const chains = ps.getBoundaries(c.bad, c.spreading);
        ASSERT_EQ(chains.size(), c.areas.size()) << c.why;
        for (std::size_t k = 0; k < chains.size(); ++k) {
            EXPECT_EQ(chains[k].size(), 4u) << c.why;
            for (auto const& piece : chains[k])
                EXPECT_TRUE(piece.second) << c.why;
            EXPECT_NEAR(chainArea(chains[k]), c.areas[k], 1e-12) << c.why;
        }
    }
    // The inside bad too: the ring alone, bounded by both squares.
    PlanarSubdivision ps(Region({-10, -10}, {10, 10}), 0.001, false);
    addSquare(ps, 0, 4, T);
    addSquare(ps, 1, 3, S);
    auto const ring = ps.getBoundaries({{T, true}, {S, false}}, {});
    ASSERT_EQ(ring.size(), 2u);
    EXPECT_NEAR(chainArea(ring[0]) + chainArea(ring[1]), 16 + 4, 1e-12);

    PlanarSubdivision outlineOnly(Region({-10, -10}, {10, 10}), 0.001, true);
    addSquare(outlineOnly, 0, 4, nullptr);
    EXPECT_TRUE(outlineOnly.getBoundaries({{nullptr, true}}, {}).empty());
}

TEST(PlanarSubdivision, BadnessSpreadsFaceByFaceOnlyWhereItsEntriesPoint) {
    // Three nested squares T, S and U: the rings between them and the inside of U. Badness starts in
    // the ring inside T and spreads inward only across the squares whose entries point inward.
    int const t = 0, s = 0, u = 0;
    void const* T = &t;
    void const* S = &s;
    void const* U = &u;
    struct Case {
        char const* why;
        SideBases spreading;
        std::vector<double> areas;
    };
    for (Case const& c : {
             Case{"no spreading: the outer face, and the rest inside S", {}, {36, 16}},
             Case{"into the ring inside S, not into U", {{S, false}}, {36, 4}},
             Case{"through both into the inside of U", {{S, false}, {U, false}}, {36}},
             Case{"U's entry alone reaches nothing bad", {{U, false}}, {36, 16}},
             Case{"an entry pointing outward spreads nothing inward", {{S, true}, {U, true}}, {36, 16}},
         }) {
        PlanarSubdivision ps(Region({-10, -10}, {10, 10}), 0.001, false);
        addSquare(ps, 0, 6, T);
        addSquare(ps, 1, 5, S);
        addSquare(ps, 2, 4, U);
        auto const chains = ps.getBoundaries({{T, false}}, c.spreading);
        ASSERT_EQ(chains.size(), c.areas.size()) << c.why;
        for (std::size_t k = 0; k < chains.size(); ++k)
            EXPECT_NEAR(chainArea(chains[k]), c.areas[k], 1e-12) << c.why;
    }
}

TEST(PlanarSubdivision, BadnessSpreadsAlongARowWhicheverWayItRuns) {
    // A strip of twelve unit cells between y = 0 and y = 1, the walls x = 0 to 12 drawn upward, each
    // with a tag of its own. Badness starts in the cell beside an end wall and spreads across the
    // walls whose entries point away from it, cell by cell, into faces decided good before it reaches
    // them, whichever way the faces were made.
    int const tags[13] = {};
    int const edge = 0;
    void const* E = &edge;
    auto wall = [&](int x) -> void const* { return &tags[x]; };
    struct Case {
        char const* why;
        int badEnd;
        int from, to;
        double area;
    };
    for (Case const& c : {Case{"from the right end across every wall", 12, 1, 12, 12},
                          Case{"from the left end across every wall", 0, 1, 12, 12},
                          Case{"from the right end across walls 11 to 5: cells from x = 4", 12, 5, 12, 8},
                          Case{"from the left end across walls 1 to 8: cells up to x = 9", 0, 1, 9, 9}}) {
        PlanarSubdivision ps(Region({-10, -10}, {20, 20}), 0.001, false);
        ps.addSegment({0, 0}, {12, 0}, {E, 0}, true);
        ps.addSegment({12, 1}, {0, 1}, {E, 0}, true);
        for (int x = 0; x <= 12; ++x)
            ps.addSegment({static_cast<double>(x), 0}, {static_cast<double>(x), 1}, {wall(x), 0}, true);
        // An upward wall has its right side toward +x: (tag, false) points west, (tag, true) east.
        bool const westward = c.badEnd == 12;
        SideBases const bad{{wall(c.badEnd), !westward}};
        SideBases spreading;
        for (int x = c.from; x < c.to; ++x)
            spreading.emplace_back(wall(x), !westward);
        auto const chains = ps.getBoundaries(bad, spreading);
        ASSERT_EQ(chains.size(), 1u) << c.why;
        EXPECT_EQ(chains[0].size(), static_cast<std::size_t>(2 * c.area + 2)) << c.why;
        EXPECT_NEAR(std::fabs(chainArea(chains[0])), c.area, 1e-12) << c.why;
    }
}

}  // namespace
}  // namespace Velk

namespace Velk {
namespace {

using PS = PlanarSubdivision;

TEST(PlanarSubdivision, MeetingsOfAnExistingSegmentWithAnInputSegment) {
    struct Case {
        char const* why;
        Vector2D p, q, a, b;
        bool found;
        Vector2D x;
        bool overlap;
    };
    for (Case const& c : {
             Case{"plain crossing", {0, 0}, {2, 0}, {1, -1}, {1, 1}, true, {1, 0}, false},
             Case{"starts on it and runs along it", {0, 0}, {4, 0}, {1, 0}, {6, 0}, true, {4, 0}, true},
             Case{"runs onto it: its near end", {0, 0}, {4, 0}, {-1, 0}, {2, 0}, true, {0, 0}, false},
             Case{"ends on its interior", {0, 0}, {4, 0}, {2, 2}, {2, 0}, true, {2, 0}, false},
             Case{"crossing within minDist of an end goes there",
                  {0, 0},
                  {2, 0},
                  {1e-7, -1},
                  {1e-7, 1},
                  true,
                  {0, 0},
                  false},
             Case{"parallel apart", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false, {}, false},
             Case{"beyond its end", {0, 0}, {1, 0}, {2, -1}, {2, 1}, false, {}, false},
         }) {
        Vector2D x;
        bool overlap = !c.overlap;
        EXPECT_EQ(PS::intersectSegmentSegment(c.p, c.q, c.a, c.b, x, overlap, false), c.found) << c.why;
        EXPECT_EQ(PS::intersectSegmentSegment(c.p, c.q, c.a, c.b), c.found) << c.why;
        if (!c.found) continue;
        EXPECT_EQ(x, c.x) << c.why;
        EXPECT_EQ(overlap, c.overlap) << c.why;
    }
}

TEST(PlanarSubdivision, MeetingsOfASegmentWithAnArc) {
    // The upper half of the unit circle, counterclockwise from (1, 0).
    Vector2D const a(1, 0), b(-1, 0), c(0, 0);
    double const h = std::sqrt(0.75);
    struct Case {
        char const* why;
        Vector2D p, q;
        bool alongArc;
        bool found;
        Vector2D x;
    };
    for (Case const& k : {
             Case{"arc traced: the first crossing from its start", {-2, 0.5}, {2, 0.5}, true, true, {h, 0.5}},
             Case{"segment traced: the first crossing from its start", {-2, 0.5}, {2, 0.5}, false, true, {-h, 0.5}},
             Case{"tangent segment touches the top", {-2, 1}, {2, 1}, false, true, {0, 1}},
             Case{"grazing the arc's start meets it there", {1 + 5e-7, -1}, {1 + 5e-7, 1}, false, true, {1, 0}},
             Case{"passes above", {-2, 2}, {2, 2}, false, false, {}},
             Case{"crosses the circle only below the chord", {-2, -0.5}, {2, -0.5}, true, false, {}},
         }) {
        Vector2D x;
        EXPECT_EQ(PS::intersectSegmentArc(k.p, k.q, a, b, c, k.alongArc, false, x), k.found) << k.why;
        if (k.alongArc) {
            EXPECT_EQ(PS::intersectSegmentArc(k.p, k.q, a, b, c), k.found) << k.why;
        }
        if (!k.found) continue;
        EXPECT_NEAR(x.getX(), k.x.getX(), 1e-12) << k.why;
        EXPECT_NEAR(x.getY(), k.x.getY(), 1e-12) << k.why;
    }
    // Asked to skip the traced curve's start, a second crossing is taken instead.
    Vector2D x;
    EXPECT_TRUE(PS::intersectSegmentArc({-h, 0.5}, {2, 0.5}, a, b, c, false, true, x));
    EXPECT_NEAR(x.getX(), h, 1e-12);
}

TEST(PlanarSubdivision, SegmentsAndCurvesReportMisuse) {
    PS::Vertex v0({0, 0}), v1({2, 0}), a({1, 0}), b({0, 1});
    PS::Segment const line(&v0, &v1), arc(&a, &b, {0, 0});
    EXPECT_EQ(arc.getStartDirection(), Vector2D(0, 1));
    EXPECT_EQ(arc.getEndDirection(), Vector2D(1, 0));
    EXPECT_EQ(arc.getDirectionAt({0, 1}, true), Vector2D(-1, 0));
    EXPECT_DOUBLE_EQ(arc.getRadiusSq(), 1.0);
    EXPECT_TRUE(arc.containsPoint({std::sqrt(0.5), std::sqrt(0.5)}));
    EXPECT_FALSE(arc.containsPoint({-std::sqrt(0.5), -std::sqrt(0.5)}));
    EXPECT_EQ(line.getEndDirection(), Vector2D(-2, 0));
    char const* const straight = "!\"Straight line segment treated as circular arc!\"";
    {
        test::ExpectedChecks checks;
        EXPECT_EQ(line.getCenter(), Vector2D());
        EXPECT_EQ(line.getRadius(), 0.0);
        EXPECT_TRUE(checks.saw(straight, "geometry/geometry/spunprofile/PlanarSubdivision"));
    }
    {
        test::ExpectedChecks checks;
        EXPECT_EQ(line.getDirectionAt({1, 1}, true), Vector2D(2, 0));
        EXPECT_TRUE(checks.saw("containsPoint(p)"));
    }
    PS::InputCurve curve({0, 0}, {2, 0});
    EXPECT_EQ(curve.getDirectionAt({2, 0}, true), Vector2D(2, 0));
    EXPECT_EQ(curve.getDirectionAt({1, 0}, false), Vector2D(-1, 0));
    {
        test::ExpectedChecks checks;
        EXPECT_EQ(curve.getCenter(), Vector2D());
        EXPECT_EQ(curve.getSweep(), 0.0);
        curve.adjustCenter();
        curve.setStart({1, 1}, false);
        EXPECT_TRUE(checks.saw(straight));
        EXPECT_TRUE(checks.saw("canBeFarAway || containsPoint(_a, 4 * minDistSq)"));
    }
    curve.setEnd({5, 5}, true);
    EXPECT_EQ(curve.getB(), Vector2D(5, 5));
    // An arc whose centre is off moves it onto the left of its chord, at the mean distance.
    PS::InputCurve bent({1, 0}, {0, 1}, {0.1, 0}, false);
    bent.adjustCenter();
    EXPECT_TRUE(bent.hasConsistentRadii());
    EXPECT_NEAR(PS::InputCurve({1, 0}, {0, 1}, {0, 0}, false).getSweep(), PI / 2, 1e-15);
    EXPECT_NEAR(PS::InputCurve({0, 1}, {1, 0}, {0, 0}, false).getSweep(), 3 * PI / 2, 1e-15);

    PS::R<PS::Segment> none;
    EXPECT_FALSE(none.isValid());
    EXPECT_FALSE(none);
    EXPECT_TRUE(none == PS::R<PS::Segment>());
    {
        test::ExpectedChecks checks;
        EXPECT_THROW((void)none->arc, NullPointerException);
        EXPECT_TRUE(checks.saw("object", "util/utility/SafePointer"));
    }
}

TEST(PlanarSubdivision, ARegionNotSquareIsReportedAndUsedAllTheSame) {
    test::ExpectedChecks checks;
    PlanarSubdivision ps(Region({0, 0}, {10, 4}), 0.001, true);
    EXPECT_TRUE(checks.saw("region.isSquare()", "geometry/geometry/spunprofile/PlanarSubdivision"));
    addSquare(ps, 1, 3, nullptr);
    EXPECT_FALSE(ps.inExteriorFace({2, 2}));
    EXPECT_TRUE(ps.inExteriorFace({8, 2}));
}

TEST(PlanarSubdivision, QueriesFromOutsideTheRegionThrow) {
    PlanarSubdivision ps(Region({0, 0}, {10, 10}), 0.001, true);
    ps.addSegment({1, 1}, {9, 1}, NONE, true);
    Vector2D x;
    for (Vector2D const& p : {Vector2D(-1, 5), Vector2D(10, 5), Vector2D(5, 10)}) {
        test::ExpectedChecks checks;
        EXPECT_THROW(ps.inExteriorFace(p), NullPointerException);
        EXPECT_THROW(ps.findFirstIntersectionWithLineSegment(p, {5, 0}, x, nullptr), NullPointerException);
        EXPECT_THROW(ps.findFirstIntersectionWithHalfLine(p, {0, -1}, x, nullptr), NullPointerException);
        EXPECT_THROW(ps.findFirstIntersectionWithArc(p, {5, 0}, {5, 5}, x, nullptr), NullPointerException);
        EXPECT_TRUE(checks.saw("object", "util/utility/SafePointer"));
    }
    EXPECT_TRUE(ps.inExteriorFace({0, 0}));
    EXPECT_TRUE(ps.findFirstIntersectionWithHalfLine({5, 9}, {0, -1}, x, nullptr));
    EXPECT_EQ(x, Vector2D(5, 1));
    {
        test::ExpectedChecks checks;
        EXPECT_TRUE(ps.findFirstIntersectionWithHalfLine({5, 9}, {0, -2}, x, nullptr));
        EXPECT_TRUE(checks.saw("Math::isImproper(abs(dir.getModulus() - 1))"));
    }
}

TEST(PlanarSubdivision, HandedOutElementsStayValidAndCopiesAreIndependent) {
    int const t = 0;
    void const* T = &t;
    auto source = std::make_unique<PlanarSubdivision>(Region({-10, -10}, {10, 10}), 0.001, false);
    addSquare(*source, 0, 4, T);
    auto const chains = source->getBoundaries({{T, true}}, {});
    ASSERT_EQ(chains.size(), 1u);
    PS::R<PS::Segment> const side = chains[0][0].first;
    // The square runs counterclockwise: its inside lies on the left of every side.
    EXPECT_EQ(side->rightFace->indexInFaces, 0);
    EXPECT_FALSE(side->rightFace->segment);
    EXPECT_EQ(side->rightFace->containedComponents.size(), 1u);
    EXPECT_EQ(side->leftFace->indexInFaces, 1);
    EXPECT_TRUE(side->leftFace->segment);
    EXPECT_EQ(side->start->segments.size(), 2u);
    EXPECT_EQ(side->bases.first, T);

    PlanarSubdivision copy(*source);
    copy.addSegment({0, 0}, {4, 4}, {T, 0}, true);
    EXPECT_EQ(counts(copy).faces, 3);
    EXPECT_EQ(counts(*source).faces, 2);
    auto const copied = copy.getBoundaries({{T, true}}, {});
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_NE(copied[0][0].first, side);

    // Growing the source leaves what it handed out in place; the copy's own elements outlive it.
    addSquare(*source, 5, 7, T);
    EXPECT_EQ(source->getBoundaries({{T, true}}, {}).size(), 2u);
    EXPECT_EQ(side->start->p, Vector2D(0, 0));
    source.reset();
    // The diagonal's right side, the lower triangle, is bad in the copy.
    EXPECT_EQ(chainArea(copied[0]), 8.0);
    EXPECT_EQ(copy.getBoundaries({{T, true}}, {}).size(), 1u);
}

}  // namespace
}  // namespace Velk
