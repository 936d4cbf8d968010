#include "fuzz/harness.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

#include "core/constants.hpp"
#include "run/new_run.hpp"
#include "run/time_step.hpp"

// The global allocation functions of a harness: the usual ones, except that a
// request above MAX_ALLOCATION throws TooLarge. They take the place of every
// plain and sized form, so that each block is freed by the family that made it.
void* operator new(std::size_t n) {
    if (n > vorta::fuzz::MAX_ALLOCATION) throw vorta::fuzz::TooLarge{};
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return n > vorta::fuzz::MAX_ALLOCATION ? nullptr : std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return ::operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace vorta::fuzz {

namespace {

std::filesystem::path work_dir;

void remove_work_dir() {
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(ec), ec);
    std::filesystem::remove_all(work_dir, ec);
}

// Simulated molecules at the stream density in the working section, counted
// as if without radial weighting (which only lowers the number).
double molecules_at_zero_time(const Problem& p) {
    const double xlen = static_cast<double>(p.XMAX) - p.XMIN;
    double volume = xlen * (static_cast<double>(p.YMAX) - p.YMIN);
    if (p.IAXI == 1) {
        const double a = std::max(0.0, static_cast<double>(p.YMIN)), b = std::max(0.0, static_cast<double>(p.YMAX));
        volume = xlen * PI * (b * b - a * a);
    }
    return static_cast<double>(p.SND) * volume / p.FNUM;
}

}  // namespace

void enter_work_dir() {
    if (work_dir.empty()) {
        std::string name = (std::filesystem::temp_directory_path() / "vorta-fuzz-XXXXXX").string();
        if (!mkdtemp(name.data())) fault("cannot make a working directory under " + name);
        work_dir = name;
        std::atexit(remove_work_dir);
    }
    std::filesystem::current_path(work_dir);
}

void write_input(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(work_dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out.flush()) fault("cannot write the input to " + (work_dir / name).string());
}

void trace(const std::string& what) {
    static const bool on = std::getenv("VORTA_FUZZ_TRACE") != nullptr;
    if (on) std::fprintf(stderr, "%s\n", what.c_str());
}

void fault(const std::string& what) {
    std::fprintf(stderr, "\n*** fault: %s\n", what.c_str());
    std::abort();
}

void build_and_step(Run& r) {
    // The sizes that the set-up and the steps will take, against the caps.
    const Problem& p = r.prob;
    if (static_cast<long long>(p.NDIVX) * p.NDIVY > MAX_RUN_BASE_CELLS) throw TooLarge{};
    long long elements = 0, layer_cells = 0;
    for (int s = 1; s <= p.NSURF; ++s) {
        elements += p.NPTS(s) - 1;
        layer_cells += static_cast<long long>(p.NPTS(s) - 1) * p.NLAY(s);
    }
    if (elements > MAX_RUN_ELEMENTS || layer_cells > MAX_RUN_LAYER_CELLS) throw TooLarge{};
    if (!(molecules_at_zero_time(p) <= MAX_RUN_MOLECULES) || r.store.MNM > MAX_RUN_STORE) throw TooLarge{};

    // The set-up chain, then time steps up to a few outputs.
    build_and_initialise(r);
    run_steps(r);
}

void continue_steps(Run& r) {
    if (r.grid.NCELL > MAX_RUN_BASE_CELLS + MAX_RUN_LAYER_CELLS || r.store.MNM > MAX_RUN_STORE ||
        r.geom.NSEL > MAX_RUN_ELEMENTS)
        throw TooLarge{};
    run_steps(r);
}

void run_steps(Run& r) {
    int outputs = 0;
    for (long long moves = 0; moves < MAX_RUN_MOVES && outputs < RUN_OUTPUTS; moves += r.store.NMOL + 1) {
        const StepReport step = time_step(r);
        if (step.output) ++outputs;
        if (step.finished) break;
    }
    trace("ran: " + std::to_string(r.grid.NCELL) + " cells, " + std::to_string(r.store.NMOL) + " molecules, " +
          std::to_string(outputs) + " outputs");
}

}  // namespace vorta::fuzz
