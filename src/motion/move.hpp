// The move scheduler, the plane and the axially symmetric moves.
#pragma once

#include <cstdint>

#include "core/run.hpp"
#include "grid/find_cell.hpp"

namespace vorta {

// Moves every molecule whose time lags the flow time by more than half its cell's interval.
void move_molecules(Run& r);
// Moves molecule N of cell C through time T in sub-steps, as the scheduler moves
// it through an interval (N and C follow the molecule; a removed molecule ends
// the move). The molecule's clock is left as it is.
void advance_molecule(Run& r, int& N, int& C, float T);
// One sub-step of molecule N in cell C for at most time T (all may change).
void move_plane(Run& r, int& N, int& C, float& T);
// Working-section sides for a plane sub-step; returns the fraction f of the
// sub-step (NO_SIDE: no side met, -1 leaving, else the reflection point).
float side_check(Run& r, int N, float& x1, float dx, float& y1, float dy);
// Fraction of the sub-step at which the path meets element s, NO_HIT when it does not.
float cross_element(const Run& r, int s, float x0, float y0, float dx, float dy);

// One axially symmetric sub-step of molecule N in cell C for at most time T,
// with the same contract as move_plane; radial weighting included.
void move_axi(Run& r, int& N, int& C, float& T);
// The same with the constants of a sub-step taken once for a sweep.
struct MoveRule;
void move_axi(Run& r, const MoveRule& rule, int& N, int& C, float& T);
// The commonest axially symmetric moves of a block, made before the block's
// other moves: every molecule of first .. first+63 that is due (the bits of
// due) and whose flight through its whole interval starts and ends in its
// cell's plain box is moved there, position and velocity; these molecules are
// returned as bits. Their time and radial weighting are left to the sweep,
// which reaches them in store order: share[b] holds the quotient of the radial
// weights at the start and end of molecule first+b's flight.
std::uint64_t box_moves_axi(Run& r, const MoveRule& rule, int first, std::uint64_t due, float* share);
// Sides for an axially symmetric flight from radius r0 with radial and
// circumferential velocity v, w over time T, ending at (x1, r1): the fraction of
// the flight (NO_SIDE: no side met, -1 leaving) and the side of symmetry met (0 none).
float side_check_axi(const Run& r, float x1, float dx, float r1, float r0, float v, float w, float T, int& side);
// Fraction of the flight from (x0, r0, 0) by (dx, dy, dz) at which it first meets
// the surface of revolution of element s (NO_HIT when it does not), and the hit
// point (xh, yh, zh) with its radius rh.
float cross_element_axi(const Run& r, int s, float x0, float r0, float dx, float dy, float dz, float& xh,
                        float& yh, float& zh, float& rh);
// Radial weight of a molecule at `radius`: radius / RWREF beyond the reference
// radius when the run uses radial weighting, else 1.
float radial_weight_factor(const Run& r, float radius);
// Keeps, removes or multiplies molecule N of cell C after a sub-step from weight
// W0 to W1: on average W0/W1 molecules remain (extra copies through the delay
// buffer with steady sampling). False when the molecule was removed (N is then
// one less).
bool radial_weight(Run& r, int& N, int C, float W0, float W1);
// One duplicate of molecule N through the delay buffer: a molecule buffered
// earlier re-enters the flow, and N is buffered in its place.
void buffer_duplicate(Run& r, int N);

}  // namespace vorta
