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

// Checks the five codes A, B, K, P, Q of reaction N against the species and third-body tables.
void check_reaction(const Gas& g, int N) {
    int A = g.REACIN(1, N), B = g.REACIN(2, N), K = g.REACIN(3, N), P = g.REACIN(4, N), Q = g.REACIN(5, N);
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

    // The input tables exist with at least one entry; RDATA carries the constant as row 6.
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
        int A = g.REACIN(1, N), B = g.REACIN(2, N), K = g.REACIN(3, N), P = g.REACIN(4, N), Q = g.REACIN(5, N);
        g.RSPEC(1, N) = A;
        g.RSPEC(2, N) = B;

        // Post-reaction molecules from A and from B and their species.
        if (K > 0) {  // dissociation of A into K and P; B stays Q
            g.RNPROD(1, N) = 2;
            g.RNPROD(2, N) = 1;
            g.RPROD(1, N, 1) = K;
            g.RPROD(1, N, 2) = P;
            g.RPROD(2, N, 1) = Q;
        } else if (K == 0) {  // exchange: A becomes P, B becomes Q
            g.RNPROD(1, N) = 1;
            g.RNPROD(2, N) = 1;
            g.RPROD(1, N, 1) = P;
            g.RPROD(2, N, 1) = Q;
        } else {  // recombination into P; Q is the third body (species or -table)
            g.RNPROD(1, N) = 1;
            g.RNPROD(2, N) = 0;
            g.RPROD(1, N, 1) = P;
            g.RPROD(2, N, 1) = Q;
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
        int A = g.RSPEC(1, N), B = g.RSPEC(2, N);
        float mr = g.SPAIR(1, A, B);
        float sigref = g.SPAIR(2, A, B);
        float wbar = g.SPAIR(3, A, B);
        float tref = g.SPAIR(5, A, B);
        float dof = g.RDATA(1, N), lambda = g.RDATA(3, N), eta = g.RDATA(4, N);

        // Rate-equation prefactor in collision terms; a like pair counts each
        // collision twice over the ordered pairs, hence the symmetry factor.
        float eps = A == B ? 2.0f : 1.0f;
        float c = eps * SQRTPI * lambda * std::pow(tref, eta) / (2.0f * sigref);
        c = c * 1.0e-10f * std::sqrt(mr / (BOLTZ2 * tref));

        if (g.RNPROD(1, N) + g.RNPROD(2, N) < 2) {
            // Recombination: probability constant per third-body encounter.
            float a = std::max(eta + 1.5f, 1.0e-6f);
            g.RDATA(6, N) = c * gamma(2.5f - wbar) / gamma(a);
        } else {
            // Dissociation or exchange: steric factor constant of the collision-energy model.
            float a = std::max(eta + dof + 1.5f, 1.0e-6f);
            g.RDATA(6, N) =
                c * gamma(dof + 2.5f - wbar) / (std::pow(BOLTZ * tref, eta - 1.0f + wbar) * gamma(a));
        }
    }
}

}  // namespace vorta
