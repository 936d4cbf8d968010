#include "run/steering.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "collide/results.hpp"
#include "core/errors.hpp"
#include "core/format.hpp"
#include "core/numerics.hpp"
#include "core/store.hpp"
#include "run/ensemble.hpp"
#include "run/forces.hpp"

namespace vorta {

namespace {

// The approach to steady flow: from SETTLE_FROM x TSTEADY on, a molecule number
// that has settled brings TSTEADY forward to TFLOW / STEADY_LEAD; the approach
// then fills FILL_FRACTION of the memory allowance with molecules.
constexpr float SETTLE_FROM = 0.5f;
constexpr float STEADY_LEAD = 0.85f;
constexpr float FILL_FRACTION = 0.75f;

// The approach is still to come: it is made once and leaves NMVMCT at 6.
bool approach_to_come(const Run& r) { return r.clock.IWMODE == 1 && r.prob.NMVMCT < 5; }

// Keeps the sample size and the surface drags that an output is about to use,
// before the output may reset the sample.
void record_output_figures(Run& r) {
    Results& res = r.results;
    res.NSOUT = static_cast<int>(sample_count(r));
    if (res.DRAG.extent(0) != r.prob.NSURF) res.DRAG.resize(r.prob.NSURF);
    for (int s = 1; s <= r.prob.NSURF; ++s) res.DRAG(s) = surface_forces(r, s).drag;
}

// The molecule numbers that steer the run: its own, or those of the whole ensemble.
MoleculeNumbers numbers(const Run& r, Ensemble* ensemble) {
    return ensemble ? ensemble->molecule_numbers(r) : molecule_numbers(r);
}

}  // namespace

void adapt_intervals(Run& r) {
    Clock& ck = r.clock;
    Grid& gr = r.grid;
    const Results& res = r.results;
    ck.DTM = 2.0f * ck.DTM;
    for (int C = 1; C <= gr.NCELL; ++C) {
        float mct = res.VAR(V_MCT, C);
        if (!res.IC(C) || !(mct > 0.0f)) continue;
        float half = mct / (2.0f * static_cast<float>(r.prob.NMVMCT));
        if (half > 2.0f * ck.DTMI) half = 2.0f * ck.DTMI;
        gr.RCELL(HALF_INTERVAL, C) = half;
        if (2.0f * half < ck.DTM) ck.DTM = 2.0f * half;
    }
    refresh_half_intervals(r);
}

MoleculeNumbers molecule_numbers(const Run& r) {
    return {static_cast<double>(r.store.NMOL), static_cast<double>(r.clock.NMINI),
            static_cast<double>(r.clock.NMSI), static_cast<double>(r.prob.MEMMOL)};
}

void approach_steady_flow(Run& r, const MoleculeNumbers& n) {
    Clock& ck = r.clock;
    Problem& pb = r.prob;
    // The numbers are whole, so that their float values are those of the counts.
    const float now = static_cast<float>(n.now);
    const float d = static_cast<float>(std::fabs(n.now - n.at_last_output));
    if (ck.TFLOW > SETTLE_FROM * ck.TSTEADY && pb.NMVMCT < 5 && n.now > 0 && d / now < 0.01f)
        ck.TSTEADY = ck.TFLOW / STEADY_LEAD;
    ck.NMINI = r.store.NMOL;
    if (ck.TFLOW > 0.84f * ck.TSTEADY && pb.NMVMCT < 5) {
        ck.DTM = static_cast<float>(pb.NMVMCT) * ck.DTM / 6.0f;
        pb.NMVMCT = 6;
        if (n.now > 0 && now < FILL_FRACTION * static_cast<float>(n.allowance)) {
            float f = FILL_FRACTION * static_cast<float>(n.allowance) / now;
            r.kit->log_message("Molecules are being increased by factor " + fmt::general(f, 12, 6));
            scale_molecules(r, f);
            pb.FNUM = pb.FNUM / f;
        }
    }
}

float earliest_steady_time(const Run& r) {
    // Before the approach a settled molecule number can bring TSTEADY forward,
    // at the earliest from the first output after SETTLE_FROM x TSTEADY.
    const Clock& ck = r.clock;
    if (!approach_to_come(r)) return ck.TSTEADY;
    return std::min(ck.TSTEADY, std::max(ck.TFLOW, SETTLE_FROM * ck.TSTEADY) / STEADY_LEAD);
}

int molecules_after_approach(const Run& r) {
    const int n = r.store.NMOL;
    const float fill = FILL_FRACTION * static_cast<float>(r.prob.MEMMOL);
    if (!approach_to_come(r) || n <= 0 || !(static_cast<float>(n) < fill)) return n;
    return static_cast<int>(fill);
}

void check_sample_drift(Run& r, const MoleculeNumbers& n) {
    const Clock& ck = r.clock;
    // Six standard deviations for a sample younger than half the flow time, else eight.
    double d = std::fabs(n.now - n.at_sample_start);
    double sigma = std::sqrt(n.now);
    if (ck.TFLOW - ck.TSMPI < ck.TSMPI) {
        if (d > 6.0 * sigma) {
            r.kit->log_message("Sample reset due to molecule number change by six standard deviations");
            reset_sample(r);
        }
    } else if (d > 8.0 * sigma) {
        r.kit->log_message("Sample reset due to molecule number change by eight standard deviations");
        reset_sample(r);
    }
}

void output_results(Run& r, Ensemble* ensemble) {
    // The results of the output's sample: the run's own, or the merged sample of
    // the ensemble, which stands in for the run's own sums only until the
    // results are computed.
    std::optional<MergedSample> merged;
    if (ensemble) merged.emplace(*ensemble, r);
    const MoleculeNumbers n = numbers(r, ensemble);
    record_output_figures(r);
    compute_results(r);
    merged.reset();
    adapt_intervals(r);

    // Schedule of the next output and the first sample of the next interval.
    Clock& ck = r.clock;
    ck.TNXOUT += ck.DTOUT;
    ck.TNXSMP += ck.TSGAP;

    if (ck.IWMODE == 1) approach_steady_flow(r, n);
    // The drift test counts the molecules after a scaling by the approach.
    check_sample_drift(r, numbers(r, ensemble));

    // The displays are redrawn from the new results.
    r.kit->output_done();

    // Before the steady state every output interval has a sample of its own.
    if (r.prob.ISTEADY == 0 || (r.prob.ISTEADY == 1 && ck.TFLOW < ck.TSTEADY)) reset_sample(r);
}

void scale_molecules(Run& r, float F) {
    Store& s = r.store;
    if (!(F > 0.0f) || !std::isfinite(F))
        throw Fatal("scale_molecules: the factor " + std::to_string(F) + " is not a positive number");

    // Entry numbers and their remainders scale with the molecule number.
    Table<float, 3>& ENTN = r.stream.ENTN;
    for (std::size_t k = 0; k < ENTN.size(); ++k) ENTN.data()[k] *= F;

    if (F > 1.0f) {
        // More molecules: make room once, then give every molecule present at the
        // start on average F-1 copies in its own cell.
        float g = static_cast<float>(s.NMOL) * F * 1.1f / static_cast<float>(s.MNM);
        if (g > 1.0f) extend_mnm(r, g);
        int n0 = s.NMOL;
        for (int N = 1; N <= n0; ++N) {
            int C = s.MIND(CELL, N);
            float q = F - 1.0f;
            while (q > 1.0f) {
                duplicate_molecule(r, N, C);
                q -= 1.0f;
            }
            if (random(r) < q) duplicate_molecule(r, N, C);
        }
    } else {
        // Fewer molecules: each survives with probability F.
        for (int N = 1; N <= s.NMOL; ++N) {
            int C = s.MIND(CELL, N);
            if (random(r) > F) remove_molecule(r, N, C);
        }
    }
    reindex(r);
}

}  // namespace vorta
