// What the fuzz harnesses share: a private working directory, the input as a
// file in it, the program's refusals told apart from its faults, and bounds on
// what one input may make a harness spend.
//
// A harness is one small source fuzz_<name>.cpp that defines
// LLVMFuzzerTestOneInput; add its name to fuzz/CMakeLists.txt and its seeds to
// scripts/fuzz. The program refuses bad input by throwing Fatal (or Closed);
// anything else that ends a harness early (a crash, a sanitizer report, an
// abort, another exception, a run beyond the fuzzer's time limit) is a fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/errors.hpp"
#include "core/run.hpp"

namespace vorta::fuzz {

// The harness declines an input that would take it too long or too much memory
// to run: legal for the program, but not what the fuzzer should spend its time
// on. Not a std::exception, so that nothing in the program catches it.
struct TooLarge {};

// One allocation above this throws TooLarge: the readers accept tables of
// hundreds of megabytes, and a fuzzer runs many small inputs rather than a few large ones.
inline constexpr std::size_t MAX_ALLOCATION = std::size_t{64} << 20;

// Caps of the set-up chain and the time steps that a harness runs after a
// reader has accepted its input, so that one input takes about a second at
// most under the sanitizers and the table index checks (some 15 times slower
// than a release build). The grid's costs grow with the base cells (each one
// that a surface region overlaps is measured with CELL_SAMPLES^2 located
// points) and the elements (each traced in TRACE_STEPS steps and sampled
// across its region).
inline constexpr int MAX_RUN_BASE_CELLS = 200;
inline constexpr int MAX_RUN_ELEMENTS = 100;
// Layer cells: elements times layers.
inline constexpr int MAX_RUN_LAYER_CELLS = 2000;
// The molecules at zero time (from the stream density) and the store's capacity.
inline constexpr double MAX_RUN_MOLECULES = 2000;
inline constexpr int MAX_RUN_STORE = 10000;
// The time steps stop after RUN_OUTPUTS outputs, or once their molecule moves
// (the molecules summed over the steps) pass MAX_RUN_MOVES.
inline constexpr int RUN_OUTPUTS = 2;
inline constexpr long long MAX_RUN_MOVES = 100000;

// Changes into a fresh directory under the system's temporary directory (made
// on the first call, removed at exit), where the harnesses write their files.
void enter_work_dir();

// Writes the input as the file `name` of the working directory.
void write_input(const std::string& name, const std::uint8_t* data, std::size_t size);

// With VORTA_FUZZ_TRACE set, `what` goes to standard error: how far an input
// got and why it stopped there, to see what the seeds reach.
void trace(const std::string& what);

// Runs f: true when it returned, false when the program refused its input
// (Fatal, Closed) or the harness declined it (TooLarge). Anything else passes
// through to the fuzzer as a fault.
template <class F>
bool accepted(F&& f) {
    try {
        f();
        return true;
    } catch (const Fatal& e) {
        trace(std::string("refused: ") + e.what());
    } catch (const Closed&) {
        trace("closed");
    } catch (const TooLarge&) {
        trace("declined: too large for the harness");
    }
    return false;
}

// A property that must hold did not: prints `what` and aborts, which the fuzzer reports.
[[noreturn]] void fault(const std::string& what);

// The rest of a new run after its problem data are read, as vorta-batch runs
// it: grid, molecules at zero time and a few time steps (plot files written).
// Throws TooLarge when the data exceed the caps above; the program's
// refusals throw Fatal.
void build_and_step(Run& r);

// A continued run: a few time steps as above, when the restored grid and
// store are within the caps (TooLarge otherwise).
void continue_steps(Run& r);

// Time steps up to RUN_OUTPUTS outputs or MAX_RUN_MOVES molecule moves.
void run_steps(Run& r);

}  // namespace vorta::fuzz
