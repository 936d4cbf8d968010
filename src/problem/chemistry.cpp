#include "problem/chemistry.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/constants.hpp"
#include "core/errors.hpp"
#include "core/numerics.hpp"

namespace vorta {

namespace {

// Refuses a species code outside 1..NSPEC before it indexes any table.
void check_species(const Gas& g, int N, int code, const char* what) {
    if (code < 1 || code > g.NSPEC)
        throw Fatal("Reaction " + std::to_string(N) + ": " + what + " is " + std::to_string(code) +
                    ", expected a species code from 1 to " + std::to_string(g.NSPEC));
}

// The five codes of reaction N as read: species A and B, kind K, products P and Q.
struct ReactionCodes {
    int A, B, K, P, Q;
};
ReactionCodes reaction_codes(const Gas& g, int N) {
    return {g.REACIN(IN_A, N), g.REACIN(IN_B, N), g.REACIN(IN_K, N), g.REACIN(IN_P, N), g.REACIN(IN_Q, N)};
}

// Checks the five codes A, B, K, P, Q of reaction N against the species and third-body tables.
void check_reaction(const Gas& g, int N) {
    const auto [A, B, K, P, Q] = reaction_codes(g, N);
    check_species(g, N, A, "the species code of one molecule");
    check_species(g, N, B, "the species code of the other molecule");
    if (K > 0) {
        check_species(g, N, K, "the first post-reaction species code");
        check_species(g, N, P, "the second post-reaction species code");
        check_species(g, N, Q, "the third post-reaction species code");
    } else if (K == 0) {
        check_species(g, N, P, "one post-reaction species code");
        check_species(g, N, Q, "the other post-reaction species code");
    } else if (K == -1) {
        check_species(g, N, P, "the post-recombination species code");
        // Q = 0 names no third body; such a recombination simply never occurs.
        if (Q >= 1) check_species(g, N, Q, "the species code of the third body");
        if (Q <= -1 && -Q > g.NTBT)
            throw Fatal("Reaction " + std::to_string(N) + ": third-body table " + std::to_string(-Q) +
                        " does not exist, expected 1 to " + std::to_string(g.NTBT));
    } else {
        throw Fatal("Reaction " + std::to_string(N) + ": reaction kind " + std::to_string(K) +
                    ", expected a species code (dissociation), 0 (exchange) or -1 (recombination)");
    }
}

}  // namespace

void build_reaction_tables(Run& r) {
    Gas& g = r.gas;
    int nr = std::max(1, g.NREAC);
    int ns = g.NSPEC;

    // The input tables exist with at least one entry; RDATA carries the constant in row REAC_CONST.
    if (g.REACIN.extent(0) != 5 || g.REACIN.extent(1) != nr) g.REACIN.grow(5, nr);
    if (g.RDATA.extent(0) != 6 || g.RDATA.extent(1) != nr) g.RDATA.grow(6, nr);
    int nt = std::max(1, g.NTBT);
    if (g.TBEFF.extent(0) != nt || g.TBEFF.extent(1) != ns) g.TBEFF.grow(nt, ns);

    // Lookup tables, zeroed before they are filled.
    g.RSPEC.resize(2, nr);
    g.RNPROD.resize(2, nr);
    g.RPROD.resize(2, nr, 2);
    g.NRPAIR.resize(ns, ns);
    g.RLIST.resize(nr, ns, ns);
    r.sums.RCOUNT.resize(nr);

    for (int N = 1; N <= g.NREAC; ++N) {
        check_reaction(g, N);
        const auto [A, B, K, P, Q] = reaction_codes(g, N);
        g.RSPEC(MOL_A, N) = A;
        g.RSPEC(MOL_B, N) = B;

        // Post-reaction molecules from A and from B and their species.
        if (K > 0) {  // dissociation of A into K and P; B stays Q
            g.RNPROD(MOL_A, N) = 2;
            g.RNPROD(MOL_B, N) = 1;
            g.RPROD(MOL_A, N, 1) = K;
            g.RPROD(MOL_A, N, 2) = P;
            g.RPROD(MOL_B, N, 1) = Q;
        } else if (K == 0) {  // exchange: A becomes P, B becomes Q
            g.RNPROD(MOL_A, N) = 1;
            g.RNPROD(MOL_B, N) = 1;
            g.RPROD(MOL_A, N, 1) = P;
            g.RPROD(MOL_B, N, 1) = Q;
        } else {  // recombination into P; Q is the third body (species or -table)
            g.RNPROD(MOL_A, N) = 1;
            g.RNPROD(MOL_B, N) = 0;
            g.RPROD(MOL_A, N, 1) = P;
            g.RPROD(MOL_B, N, 1) = Q;
        }

        // The reaction joins the list of its unordered species pair, in both orders.
        int L = std::min(A, B), M = std::max(A, B);
        g.NRPAIR(L, M) += 1;
        if (L != M) g.NRPAIR(M, L) += 1;
        int n = g.NRPAIR(L, M);
        g.RLIST(n, M, L) = N;
        g.RLIST(n, L, M) = N;
    }
}

void set_reaction_constants(Run& r) {
    Gas& g = r.gas;
    if (g.NREAC > 0 && (g.SPAIR.extent(1) < g.NSPEC || g.RNPROD.extent(1) < g.NREAC))
        throw Fatal("The reaction constants need the collision-pair and reaction tables");
    for (int N = 1; N <= g.NREAC; ++N) {
        int A = g.RSPEC(MOL_A, N), B = g.RSPEC(MOL_B, N);
        float mr = g.SPAIR(REDUCED_MASS, A, B);
        float sigref = g.SPAIR(CROSS_SECTION, A, B);
        float wbar = g.SPAIR(MEAN_VISC, A, B);
        float tref = g.SPAIR(MEAN_TREF, A, B);
        float dof = g.RDATA(REAC_DOF, N), lambda = g.RDATA(PRE_EXP, N), eta = g.RDATA(TEMP_EXP, N);

        // Rate-equation prefactor in collision terms; a like pair counts each
        // collision twice over the ordered pairs, hence the symmetry factor.
        float eps = A == B ? 2.0f : 1.0f;
        float c = eps * SQRTPI * lambda * std::pow(tref, eta) / (2.0f * sigref);
        c = c * PRE_EXP_SCALE * std::sqrt(mr / (BOLTZ2 * tref));

        if (g.RNPROD(MOL_A, N) + g.RNPROD(MOL_B, N) < 2) {
            // Recombination: probability constant per third-body encounter.
            float a = std::max(eta + 1.5f, MIN_GAMMA_ARGUMENT);
            g.RDATA(REAC_CONST, N) = c * gamma(2.5f - wbar) / gamma(a);
        } else {
            // Dissociation or exchange: steric factor constant of the collision-energy model.
            float a = std::max(eta + dof + 1.5f, MIN_GAMMA_ARGUMENT);
            g.RDATA(REAC_CONST, N) =
                c * gamma(dof + 2.5f - wbar) / (std::pow(BOLTZ * tref, eta - 1.0f + wbar) * gamma(a));
        }
    }
}

}  // namespace vorta
