#include "core/store.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/constants.hpp"
#include "core/numerics.hpp"

namespace vorta {

namespace {

// Stores the list slot of molecule M. A molecule that a reaction consumed in this
// collision step carries its slot negated until it is removed; the mark stays
// with it when its entry moves.
inline void set_slot(Store& s, int M, int slot) { s.MIND(SLOT, M) = s.MIND(SLOT, M) < 0 ? -slot : slot; }

}  // namespace

int block_capacity(const Run& r, int count) {
    int cells = r.grid.NCELL;
    return static_cast<int>(static_cast<float>(r.store.MNM / cells) + 4.95f * static_cast<float>(count));
}

namespace {

// Grows the full block of cell C for molecule N, which is being added to it;
// false when the whole index was rebuilt instead, which lists N already. Rare,
// and kept out of the appends, which every change of cell makes.
[[gnu::noinline]] bool grow_block(Run& r, int C, int N) {
    Store& s = r.store;
    auto& K = s.KCELL;
    // The block grows by the factor 4.95 (at least one slot, so that a block
    // of capacity 0 can grow too).
    int cap = static_cast<int>(static_cast<float>(K(CAPACITY, C)) * 4.95f);
    if (cap <= K(CAPACITY, C)) cap = K(CAPACITY, C) + 1;
    int d = cap - K(CAPACITY, C);
    K(CAPACITY, C) = cap;
    int last = r.grid.NCELL;
    if (K(OFFSET, last) + K(CAPACITY, last) + d > s.MMREF) {
        // No room to shift the later blocks: rebuild the whole index, which
        // already lists N because its cell is stored (N being added, it is
        // not a consumed molecule, whatever its slot number held before).
        s.MIND(SLOT, N) = 0;
        reindex(r);
        return false;
    }
    for (int k = last; k > C; --k) {
        for (int slot = K(OFFSET, k) + K(COUNT, k); slot > K(OFFSET, k); --slot) {
            int M = s.MREF(slot);
            s.MREF(slot + d) = M;
            set_slot(s, M, slot + d);
        }
        K(OFFSET, k) += d;
    }
    return true;
}

// Appends molecule N, which cell C does not list, to C's block, with C's half interval.
inline void append_to_cell(Run& r, int C, int N) {
    Store& s = r.store;
    auto& K = s.KCELL;
    s.MHALF(N) = r.grid.RCELL(HALF_INTERVAL, C);
    if (K(COUNT, C) == K(CAPACITY, C) && !grow_block(r, C, N)) return;
    K(COUNT, C) += 1;
    const int slot = K(OFFSET, C) + K(COUNT, C);
    s.MREF(slot) = N;
    s.MIND(SLOT, N) = slot;
}

// Takes molecule N out of the block of cell C: the last entry fills its slot.
inline void take_out_of_cell(Store& s, int C, int N) {
    int slot = std::abs(s.MIND(SLOT, N));  // a molecule marked for removal carries its slot negated
    int last = s.KCELL(OFFSET, C) + s.KCELL(COUNT, C);
    s.KCELL(COUNT, C) -= 1;
    if (slot > 0 && slot < last) {
        int M = s.MREF(last);
        set_slot(s, M, slot);
        s.MREF(slot) = M;
    }
}

}  // namespace

void add_to_cell(Run& r, int C, int N) {
    Store& s = r.store;
    auto& K = s.KCELL;
    // A molecule already listed in C is not listed twice: a re-index during the
    // collision step enters pending reaction products before they are added.
    int own = std::abs(s.MIND(SLOT, N));
    if (own > K(OFFSET, C) && own <= K(OFFSET, C) + K(COUNT, C) && s.MREF(own) == N) {
        s.MHALF(N) = r.grid.RCELL(HALF_INTERVAL, C);
        s.MIND(SLOT, N) = own;  // a molecule being added is not one consumed by a reaction
        return;
    }
    append_to_cell(r, C, N);
}

void remove_from_cell(Run& r, int C, int N) { take_out_of_cell(r.store, C, N); }

void change_cell(Run& r, int N, int C, int Cn) {
    r.store.MIND(CELL, N) = Cn;
    take_out_of_cell(r.store, C, N);
    append_to_cell(r, Cn, N);
}

namespace {

// Copies every field of molecule `from` into slot `to`.
void copy_molecule(Store& s, int MAXVIB, int from, int to) {
    for_each_molecule_table(s, MAXVIB, [&](auto& t, int rows) {
        for (int k = 1; k <= rows; ++k) molecule_entry(t, k, to) = molecule_entry(t, k, from);
    });
}

}  // namespace

void buffer_molecule(Store& s, int nvib, int N, int k) {
    for_each_buffer_table(s, nvib, [&](auto& m, auto& b, int rows) {
        for (int q = 1; q <= rows; ++q) molecule_entry(b, q, k) = molecule_entry(m, q, N);
    });
}

void release_buffered(Store& s, int nvib, int k, int N) {
    for_each_buffer_table(s, nvib, [&](auto& m, auto& b, int rows) {
        for (int q = 1; q <= rows; ++q) molecule_entry(m, q, N) = molecule_entry(b, q, k);
    });
}

void remove_molecule(Run& r, int& N, int C) {
    Store& s = r.store;
    remove_from_cell(r, C, N);
    if (N != s.NMOL) {
        // The last molecule moves into slot N. Its list entry follows it only when
        // it is listed there: a pending reaction product carries no valid slot, and
        // a molecule marked for removal carries its slot negated.
        copy_molecule(s, r.gas.MAXVIB, s.NMOL, N);
        int slot = std::abs(s.MIND(SLOT, N));
        if (slot > 0 && slot <= s.MMREF && s.MREF(slot) == s.NMOL) s.MREF(slot) = N;
    }
    s.NMOL -= 1;
    N -= 1;
}

void duplicate_molecule(Run& r, int M, int C) {
    Store& s = r.store;
    if (s.NMOL >= s.MNM) extend_mnm(r, 1.1f);
    s.NMOL += 1;
    copy_molecule(s, r.gas.MAXVIB, M, s.NMOL);
    add_to_cell(r, C, s.NMOL);
}

void reindex(Run& r) {
    Store& s = r.store;
    auto& K = s.KCELL;
    int cells = r.grid.NCELL;
    for (int C = 1; C <= cells; ++C) K(COUNT, C) = 0;
    for (int M = 1; M <= s.NMOL; ++M) K(COUNT, std::abs(s.MIND(CELL, M))) += 1;
    if (s.NMOL == 0) return;
    for (int C = 1; C <= cells; ++C) {
        K(CAPACITY, C) = block_capacity(r, K(COUNT, C));
        K(OFFSET, C) = C == 1 ? 0 : K(OFFSET, C - 1) + K(CAPACITY, C - 1);
    }
    for (int C = 1; C <= cells; ++C) K(COUNT, C) = 0;
    for (int M = 1; M <= s.NMOL; ++M) {
        int C = std::abs(s.MIND(CELL, M));
        K(COUNT, C) += 1;
        int slot = K(OFFSET, C) + K(COUNT, C);
        s.MREF(slot) = M;
        set_slot(s, M, slot);
    }
    // A molecule found in a cell other than the one that listed it takes that cell's half interval.
    refresh_half_intervals(r);
}

void refresh_half_intervals(Run& r) {
    Store& s = r.store;
    const Grid& G = r.grid;
    if (s.MHALF.extent(0) != s.MNM) s.MHALF.resize(s.MNM);
    for (int N = 1; N <= std::min(s.NMOL, s.MNM); ++N) {
        const int C = std::abs(s.MIND(CELL, N));
        // A cell number out of range (a damaged store) is left for the moves to meet.
        s.MHALF(N) = C >= 1 && C <= G.NCELL ? G.RCELL(HALF_INTERVAL, C) : 0.0f;
    }
}

void check_index(Run& r) {
    const Store& s = r.store;
    bool bad = false;
    for (int C = 1; C <= r.grid.NCELL && !bad; ++C)
        for (int slot = s.KCELL(OFFSET, C) + 1; slot <= s.KCELL(OFFSET, C) + s.KCELL(COUNT, C); ++slot)
            if (std::abs(s.MIND(CELL, s.MREF(slot))) != C) {
                bad = true;
                break;
            }
    if (bad) reindex(r);
}

namespace {

// One molecule's entry of a per-molecule table, as bytes: all the rows of its
// column (a table's columns lie one after the other).
template <class T>
std::size_t entry_bytes(const Table<T, 1>&) { return sizeof(T); }
template <class T, int Rows>
std::size_t entry_bytes(const Table<T, 2, Rows>& t) { return sizeof(T) * static_cast<std::size_t>(t.extent(0)); }

// Copies the entry of molecule order[n] (from 1) of the table whose entry 1 is at
// `from` into place n (from 0) of the scratch, for n below count; B bytes an entry.
template <std::size_t B>
void gather_entries(unsigned char* to, const unsigned char* from, const int* order, int count) {
    for (int n = 0; n < count; ++n) std::memcpy(to + n * B, from + (order[n] - 1) * static_cast<std::ptrdiff_t>(B), B);
}

// gather_entries for entries of `bytes` bytes: up to SHORT_ENTRY_BYTES (all
// the store's tables) with the size a constant of each copy.
constexpr std::size_t SHORT_ENTRY_BYTES = 16;
template <std::size_t... B>
void gather_any(std::size_t bytes, unsigned char* to, const unsigned char* from, const int* order, int count,
                std::index_sequence<B...>) {
    if (bytes > SHORT_ENTRY_BYTES)
        for (int n = 0; n < count; ++n)
            std::memcpy(to + n * bytes, from + (order[n] - 1) * static_cast<std::ptrdiff_t>(bytes), bytes);
    ((bytes == B + 1 ? gather_entries<B + 1>(to, from, order, count) : void()), ...);
}

// Puts the entry of molecule ORDER(n) into place n, for n = 1..count: gathered
// whole into the scratch (the reads follow the old numbers, which after the
// previous sort are nearly in order, the writes are in order), then copied back
// in one block. Whole entries rather than row by row: a row by itself reads
// the cache lines of all the table's rows.
template <class T, int Rank, int Rows>
void renumber_table(Table<T, Rank, Rows>& t, int rows, const Table<int, 1>& ORDER, Table<std::uint32_t, 1>& scratch,
                    int count) {
    if (rows < 1 || count < 1) return;
    const std::size_t bytes = entry_bytes(t);
    unsigned char* entries = reinterpret_cast<unsigned char*>(&molecule_entry(t, 1, 1));
    unsigned char* sc = reinterpret_cast<unsigned char*>(scratch.data());
    gather_any(bytes, sc, entries, &ORDER(1), count, std::make_index_sequence<SHORT_ENTRY_BYTES>());
    std::memcpy(entries, sc, bytes * static_cast<std::size_t>(count));
}

}  // namespace

void sort_by_cell(Run& r) {
    // A sound index lists every molecule once, in the block of its cell.
    check_index(r);
    Store& s = r.store;
    int listed = 0;
    for (int C = 1; C <= r.grid.NCELL; ++C) listed += s.KCELL(COUNT, C);
    if (listed != s.NMOL) reindex(r);
    if (s.NMOL < 2) return;

    // The new numbers follow the slots, block after block; a molecule keeps its slot.
    const int room = std::max(s.MNM, s.NMOL);
    if (s.MORDER.extent(0) < s.NMOL) s.MORDER.resize(room);
    std::size_t widest = 0;  // bytes of the widest entry
    for_each_molecule_table(s, r.gas.MAXVIB, [&](const auto& t, int rows) {
        if (rows > 0) widest = std::max(widest, entry_bytes(t));
    });
    const std::size_t words = (widest + 3) / 4;  // of the scratch for each molecule
    if (s.MSCRATCH.size() < words * static_cast<std::size_t>(s.NMOL))
        s.MSCRATCH.resize(static_cast<int>(words * static_cast<std::size_t>(room)));
    int n = 0;
    for (int C = 1; C <= r.grid.NCELL; ++C)
        for (int slot = s.KCELL(OFFSET, C) + 1; slot <= s.KCELL(OFFSET, C) + s.KCELL(COUNT, C); ++slot) {
            s.MORDER(++n) = s.MREF(slot);
            s.MREF(slot) = n;
        }
    for_each_molecule_table(s, r.gas.MAXVIB,
                            [&](auto& t, int rows) { renumber_table(t, rows, s.MORDER, s.MSCRATCH, n); });
}

void prepare_sample_index(Run& r) {
    // The sort checks the index first itself.
    if (r.clock.NSAMPL % SORT_SAMPLES == 0) sort_by_cell(r);
    else check_index(r);
}

void substitute_lost(Run& r, int& N, int C) {
    // Where it was lost, for the message that stops a run losing molecules for ever.
    r.clock.LOSTC = C;
    r.clock.LOSTX = r.store.MPOS(POS_X, N);
    r.clock.LOSTY = r.store.MPOS(POS_Y, N);
    remove_molecule(r, N, C);
    r.clock.NSUBS += 1;
    const Store& s = r.store;
    if (s.KCELL(COUNT, C) < 1) return;  // the lost molecule was the cell's last: nothing to copy
    int slot = static_cast<int>((static_cast<float>(s.KCELL(COUNT, C)) - static_cast<float>(INDEX_MARGIN)) * random(r)) + s.KCELL(OFFSET, C) + 1;
    duplicate_molecule(r, s.MREF(slot), C);
}

void reset_sample(Run& r) {
    r.clock.NSAMPL = 0;
    r.clock.TSMPI = r.clock.TFLOW;
    r.clock.NMSI = r.store.NMOL;
    r.sums.for_each_table([](auto& t) { t.fill(0.0); });
}

}  // namespace vorta
