// Grid benchmarks: the set-up of the grid (surfaces, levels, cells) of each
// demonstration case, and the cell location rate on the finished grids.
//
//   cmake -S . -B build -DVORTA_BENCH=ON && cmake --build build --target grid_bench
//   build/bench/grid_bench
//
// Each case is set up as a new run would be (case file, run set-up, problem
// data file) in a temporary directory; the grid is then built from a copy of
// the run state in every iteration.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "core/rng.hpp"
#include "core/run.hpp"
#include "grid/cells.hpp"
#include "grid/find_cell.hpp"
#include "problem/data_file.hpp"
#include "problem/setup.hpp"

namespace {

namespace fs = std::filesystem;

// The run state of demonstration case k just after the problem data are read.
const vorta::Run& demo_problem(int k) {
    static std::map<int, vorta::Run> cache;
    auto it = cache.find(k);
    if (it != cache.end()) return it->second;
    const fs::path old = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / ("vorta-grid-bench-" + std::to_string(k));
    fs::create_directories(dir);
    const std::string case_path = fs::absolute(vorta::demo_case_path(k)).string();
    fs::current_path(dir);
    vorta::Run r;
    vorta::set_up_run(r, vorta::read_case(case_path));
    vorta::read_problem_data(r);
    fs::current_path(old);
    fs::remove_all(dir);
    return cache.emplace(k, std::move(r)).first->second;
}

// The run state of demonstration case k with its grid built.
const vorta::Run& demo_grid(int k) {
    static std::map<int, vorta::Run> cache;
    auto it = cache.find(k);
    if (it != cache.end()) return it->second;
    vorta::Run r = demo_problem(k);
    vorta::build_grid(r);
    return cache.emplace(k, std::move(r)).first->second;
}

void BM_GridSetup(benchmark::State& state) {
    const int k = static_cast<int>(state.range(0));
    const vorta::Run& base = demo_problem(k);
    vorta::Run r;
    for (auto _ : state) {
        state.PauseTiming();
        r = base;
        state.ResumeTiming();
        vorta::build_grid(r);
        benchmark::DoNotOptimize(r.grid.NCELL);
    }
    state.counters["base_cells"] = r.geom.NBASE;
    state.counters["cells"] = r.grid.NGCELL;
    state.counters["flow_cells"] = r.grid.NCELL;
    state.counters["elements"] = r.geom.NSEL;
    state.counters["vertex_groups"] = r.geom.NVG;
    state.counters["overlapped_base_cells"] = [&] {
        int n = 0;
        for (int i = 1; i <= r.prob.NDIVX; ++i)
            for (int j = 1; j <= r.prob.NDIVY; ++j) n += r.grid.IBASE(vorta::BASE_GROUPS, j, i) > 0;
        return n;
    }();
    state.SetLabel("demo " + std::to_string(k) + ": " + vorta::grid_summary(r));
}
BENCHMARK(BM_GridSetup)->DenseRange(1, 5)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

// Times find_cell over the points (x, y pairs; a power of two of them), cycling.
void locate_points(benchmark::State& state, const vorta::Run& r, const std::vector<float>& xy) {
    std::size_t n = 0;
    long sum = 0;
    for (auto _ : state) {
        sum += vorta::find_cell(r, xy[n], xy[n + 1]);
        n = (n + 2) & (xy.size() - 1);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

// Cell location of points spread uniformly over the working section.
void BM_FindCell(benchmark::State& state) {
    const int k = static_cast<int>(state.range(0));
    const vorta::Run& r = demo_grid(k);
    vorta::Rng rng;
    std::vector<float> xy(2 * 65536);
    for (std::size_t n = 0; n < xy.size(); n += 2) {
        xy[n] = r.prob.XMIN + rng.next() * r.geom.XLEN;
        xy[n + 1] = r.prob.YMIN + rng.next() * r.geom.YLEN;
    }
    locate_points(state, r, xy);
}
BENCHMARK(BM_FindCell)->DenseRange(1, 5);

// Cell location near the surfaces, where the group lists are scanned: points
// within the bounding box of the surface regions.
void BM_FindCellNearSurfaces(benchmark::State& state) {
    const int k = static_cast<int>(state.range(0));
    const vorta::Run& r = demo_grid(k);
    const vorta::Geometry& g = r.geom;
    // Points at random in the overlapped base cells.
    std::vector<std::pair<int, int>> cells;
    for (int i = 1; i <= r.prob.NDIVX; ++i)
        for (int j = 1; j <= r.prob.NDIVY; ++j)
            if (r.grid.IBASE(vorta::BASE_GROUPS, j, i) > 0) cells.emplace_back(i, j);
    vorta::Rng rng;
    std::vector<float> xy(2 * 65536);
    for (std::size_t n = 0; n < xy.size(); n += 2) {
        const auto c = cells[static_cast<std::size_t>(rng.next() * static_cast<float>(cells.size())) % cells.size()];
        xy[n] = r.prob.XMIN + (static_cast<float>(c.first - 1) + rng.next()) * g.DXB;
        xy[n + 1] = r.prob.YMIN + (static_cast<float>(c.second - 1) + rng.next()) * g.DYB;
    }
    locate_points(state, r, xy);
}
BENCHMARK(BM_FindCellNearSurfaces)->DenseRange(1, 5);

}  // namespace

BENCHMARK_MAIN();
