// Operations on the molecule store and its cell-ordered reference list.
//
// Each cell C owns the block of MREF slots KCELL(1,C)+1 .. KCELL(1,C)+KCELL(3,C),
// of which the first KCELL(2,C) list its molecules; blocks lie in cell order
// without gaps. The list is never rebuilt from the cells: every change of cell,
// addition and removal goes through these operations. At every second sample
// the molecules themselves are renumbered in list order (sort_by_cell), which
// moves no slot, so that a cell's molecules lie together in memory.
#pragma once

#include "core/run.hpp"

namespace vorta {

// Appends molecule N to the block of cell C; the caller has stored C in MIND(2,N).
void add_to_cell(Run& r, int C, int N);
// Takes molecule N out of the block of cell C.
void remove_from_cell(Run& r, int C, int N);
// Molecule N, listed in cell C, moves into cell Cn (not C): its cell, then its
// list entry. What remove_from_cell and add_to_cell do, in one call and
// without add_to_cell's test whether Cn lists N already (its slot lies in C's
// block): the moves change the cell of a fifth of the molecules they move.
void change_cell(Run& r, int N, int C, int Cn);
// Deletes molecule N of cell C; the last molecule moves into slot N and N is
// decreased by one, so that a loop that increments N visits the moved molecule.
void remove_molecule(Run& r, int& N, int C);
// Appends a copy of molecule M as molecule NMOL+1 in cell C.
void duplicate_molecule(Run& r, int M, int C);
// Rebuilds KCELL and MREF from the cell numbers of all molecules.
void reindex(Run& r);
// Re-indexes when some listed molecule is not in the cell whose block lists it.
void check_index(Run& r);
// Sizes MHALF for the store's capacity and sets it for every molecule from its
// cell's record: after the half intervals have changed, or a store was read.
// A molecule listed in a cell takes the cell's half interval in add_to_cell.
void refresh_half_intervals(Run& r);
// Renumbers the molecules in the order of the reference list, so that the
// molecules of a cell lie together in memory for the moves, the collisions and
// the sampling that follow; every list slot and cell block stays where it is.
void sort_by_cell(Run& r);
// Before a flowfield sample: the index checked (and rebuilt when unsound), and
// at every SORT_SAMPLES-th sample, counted from the sample's start (which the
// restart files keep), the store put in cell order.
void prepare_sample_index(Run& r);
// Replaces a lost molecule N of cell C by a copy of a random molecule of C,
// and keeps C and the molecule's position as the last loss (LOSTC, LOSTX, LOSTY).
void substitute_lost(Run& r, int& N, int C);
// Starts a new sample: zeroes every sampling sum.
void reset_sample(Run& r);
// Standard capacity of a block holding `count` molecules.
int block_capacity(const Run& r, int count);
// Enlarges the store to INT(MNM * F) molecules (and MREF to six times that),
// keeping every molecule, list slot and cell block at its index.
void extend_mnm(Run& r, float F);

// The per-molecule tables of a store in the order of a molecule record:
// positions, velocities (with the rotational energy), index rows, time, the
// cell's half interval and vibrational levels (nvib modes). visit(table, rows)
// is called for each, so that copying, packing, growing and allocating
// molecules walk one list.
template <class S, class Visit>
void for_each_molecule_table(S& s, int nvib, Visit&& visit) {
    visit(s.MPOS, 2);
    visit(s.MVEL, s.NVEL);
    visit(s.MIND, s.NIND);
    visit(s.MTIM, 1);
    visit(s.MHALF, 1);
    visit(s.MVIB, nvib);
}

// The per-molecule tables of the store beside the delay buffer's, which hold
// the same rows: visit(store table, buffer table, rows) for each pair.
template <class Visit>
void for_each_buffer_table(Store& s, int nvib, Visit&& visit) {
    visit(s.MPOS, s.BPOS, 2);
    visit(s.MVEL, s.BVEL, s.NVEL);
    visit(s.MIND, s.BIND, s.NIND);
    visit(s.MTIM, s.BTIM, 1);
    visit(s.MVIB, s.BVIB, nvib);
}
// Copies molecule N into slot k of the delay buffer, and back into molecule N.
void buffer_molecule(Store& s, int nvib, int N, int k);
void release_buffered(Store& s, int nvib, int k, int N);

// Row k of molecule n in a per-molecule table (a table of one row ignores k).
template <class T>
inline T& molecule_entry(Table<T, 1>& t, int, int n) { return t(n); }
template <class T, int Rows>
inline T& molecule_entry(Table<T, 2, Rows>& t, int k, int n) { return t(k, n); }
template <class T>
inline const T& molecule_entry(const Table<T, 1>& t, int, int n) { return t(n); }
template <class T, int Rows>
inline const T& molecule_entry(const Table<T, 2, Rows>& t, int k, int n) { return t(k, n); }

// Sizes a per-molecule table for `capacity` molecules of `rows` rows
// (contents discarded; a table of fixed rows keeps them all); a table of no
// rows is released.
template <class T>
void size_molecule_table(Table<T, 1>& t, int, int capacity) { t.resize(capacity); }
template <class T, int Rows>
void size_molecule_table(Table<T, 2, Rows>& t, int rows, int capacity) {
    if (rows > 0)
        t.resize(Rows > 0 ? Rows : rows, capacity);
    else
        t.clear();
}

}  // namespace vorta
