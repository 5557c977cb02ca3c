// Arc fitting of a closed circle of radius 50 at tolerance 0.01, one arc for all its lines: the
// time should grow with the square of the number of lines at most. A sine wave of as many lines,
// whose runs break where it turns, is measured beside it: there every entity starts a search, each
// costing the square of its run's length. So is a straight line of lines 0.1 long, where no arc is
// accepted and each search stops once the line is too long for one.

#include <geometry/Boundary2DSmoothing.h>
#include <platform/math/Math.h>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace Velk;

namespace {

Boundary2D makeCircle(int lines) {
    Boundary2D circle;
    auto const corner = [&](int i) {
        double const a = 2 * Math::PI * (i % lines) / lines;
        return Vector2D(50 * std::cos(a), 50 * std::sin(a));
    };
    for (int i = 0; i < lines; ++i)
        circle.add(Boundary2D::Entity::getLine(corner(i), corner(i + 1)));
    return circle;
}

Boundary2D makeWave(int lines) {
    Boundary2D wave;
    auto const corner = [&](int i) {
        double const x = 500.0 * i / lines;
        return Vector2D(x, 10 * std::sin(x / 8));
    };
    for (int i = 0; i < lines; ++i)
        wave.add(Boundary2D::Entity::getLine(corner(i), corner(i + 1)));
    return wave;
}

Boundary2D makeLine(int lines) {
    Boundary2D line;
    for (int i = 0; i < lines; ++i)
        line.add(Boundary2D::Entity::getLine(Vector2D(0.1 * i, 0), Vector2D(0.1 * (i + 1), 0)));
    return line;
}

void fit(benchmark::State& state, Boundary2D (*make)(int)) {
    Boundary2D const outline = make(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Boundary2D fitted = outline;
        Boundary2DSmoothing::fitArcs(fitted, 0.01);
        benchmark::DoNotOptimize(fitted.entities.data());
    }
    state.SetComplexityN(state.range(0));
}

void FitArcsCircle(benchmark::State& state) { fit(state, makeCircle); }
void FitArcsWave(benchmark::State& state) { fit(state, makeWave); }
void FitArcsStraightLine(benchmark::State& state) { fit(state, makeLine); }

}  // namespace

BENCHMARK(FitArcsCircle)->Arg(250)->Arg(1000)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(FitArcsWave)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(FitArcsStraightLine)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->Complexity();
