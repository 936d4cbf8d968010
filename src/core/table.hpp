// Table<T, Rank, Rows>: the one array type of the run state.
//
// Every dimension has its own lower bound (1 unless given), storage is
// column-major and contiguous (first index fastest) so that tables can be
// written to and read from binary files as one block, and element access is
// inlined index arithmetic, bounds-checked only in Debug builds. The table
// keeps the address of its element (0, ..., 0) beside the storage, so that an
// access is one multiply-add per further index and a load: the solver makes
// dozens of them for every molecule move. A table whose first extent is fixed
// by its layout (positions x, y; the rows of a cell record) may say so as Rows:
// the step from one column to the next is then a constant of the code, and an
// access needs neither the stride's load nor a multiplication by it. The
// storage of a large table lies on large pages (TableAllocator).
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "core/large_pages.hpp"

namespace vorta {

// One dimension of a table: indices lo..hi inclusive. An int n converts to 1..n.
struct Range {
    int lo = 1;
    int hi = 0;
    Range() = default;
    Range(int n) : lo(1), hi(n) {}  // NOLINT: implicit by design, "n" means 1..n
    Range(int l, int h) : lo(l), hi(h) {}
    int extent() const { return hi >= lo ? hi - lo + 1 : 0; }
};

template <class T, int Rank, int Rows = 0>
class Table {
    static_assert(Rank >= 1 && Rank <= 4, "tables have 1 to 4 dimensions");
    static_assert(Rows >= 0 && (Rows == 0 || Rank >= 2), "a fixed first extent needs a second dimension");

public:
    Table() { lo_.fill(1); n_.fill(0); stride_.fill(0); }
    Table(const Table& t) : v_(t.v_), lo_(t.lo_), n_(t.n_), stride_(t.stride_), base_(t.base_) { rebase(); }
    Table(Table&& t) noexcept
        : v_(std::move(t.v_)), lo_(t.lo_), n_(t.n_), stride_(t.stride_), base_(t.base_), origin_(t.origin_) {
        t.v_.clear();
        t.origin_ = nullptr;
    }
    Table& operator=(const Table& t) {
        if (this != &t) *this = Table(t);
        return *this;
    }
    Table& operator=(Table&& t) noexcept {
        if (this == &t) return *this;
        v_ = std::move(t.v_);
        lo_ = t.lo_, n_ = t.n_, stride_ = t.stride_, base_ = t.base_, origin_ = t.origin_;
        t.v_.clear();
        t.origin_ = nullptr;
        return *this;
    }

    template <class... R>
    explicit Table(R... dims) : Table() { resize(dims...); }

    // Discards the contents; every element becomes T{}.
    template <class... R>
    void resize(R... dims) {
        static_assert(sizeof...(R) == Rank, "one range per dimension");
        set_shape({Range(dims)...});
        v_.assign(count(), T{});
        rebase();
    }

    // Keeps every element whose indices exist in both shapes; new elements are T{}.
    template <class... R>
    void grow(R... dims) {
        static_assert(sizeof...(R) == Rank, "one range per dimension");
        Table old = std::move(*this);
        set_shape({Range(dims)...});
        v_.assign(count(), T{});
        rebase();
        std::array<int, Rank> lo{}, hi{};
        for (int k = 0; k < Rank; ++k) {
            lo[k] = std::max(lo_[k], old.lo_[k]);
            hi[k] = std::min(lo_[k] + n_[k], old.lo_[k] + old.n_[k]) - 1;
            if (hi[k] < lo[k]) return;
        }
        std::array<int, Rank> i = lo;
        for (;;) {
            v_[flat(i)] = old.v_[old.flat(i)];
            int k = 0;
            while (k < Rank && ++i[k] > hi[k]) { i[k] = lo[k]; ++k; }
            if (k == Rank) break;
        }
    }

    void clear() { *this = Table(); }
    void fill(const T& x) { std::fill(v_.begin(), v_.end(), x); }

    template <class... I>
    T& operator()(I... i) {
        static_assert(sizeof...(I) == Rank, "one index per dimension");
        static_assert((std::is_integral_v<I> && ...), "table indices are integers");
        return origin_[index(static_cast<std::ptrdiff_t>(i)...)];
    }
    template <class... I>
    const T& operator()(I... i) const {
        static_assert(sizeof...(I) == Rank, "one index per dimension");
        static_assert((std::is_integral_v<I> && ...), "table indices are integers");
        return origin_[index(static_cast<std::ptrdiff_t>(i)...)];
    }

    T* data() { return v_.data(); }
    const T* data() const { return v_.data(); }
    std::size_t size() const { return v_.size(); }
    bool empty() const { return v_.empty(); }
    int lower(int dim) const { return lo_[dim]; }
    int upper(int dim) const { return lo_[dim] + n_[dim] - 1; }
    int extent(int dim) const { return n_[dim]; }

private:
    // Address of element (0, ..., 0), wherever it falls relative to the storage.
    void rebase() { origin_ = v_.empty() ? nullptr : v_.data() + base_; }

    void set_shape(const std::array<Range, Rank>& r) {
        std::ptrdiff_t s = 1;
        base_ = 0;
        for (int k = 0; k < Rank; ++k) {
            lo_[k] = r[k].lo;
            n_[k] = r[k].extent();
            stride_[k] = s;
            base_ -= static_cast<std::ptrdiff_t>(lo_[k]) * s;
            s *= n_[k];
        }
        if (Rows > 0 && n_[0] != Rows)
            throw std::logic_error("a table of " + std::to_string(Rows) + " rows shaped with " +
                                   std::to_string(n_[0]));
    }
    std::size_t count() const {
        std::size_t c = 1;
        for (int k = 0; k < Rank; ++k) c *= static_cast<std::size_t>(n_[k]);
        return c;
    }
    std::size_t flat(const std::array<int, Rank>& i) const {
        std::ptrdiff_t f = base_;
        for (int k = 0; k < Rank; ++k) f += i[k] * stride_[k];
        return static_cast<std::size_t>(f);
    }

    // Offset of an element from element (0, ..., 0); the first stride is always
    // 1, so the first index is added directly.
    std::ptrdiff_t index(std::ptrdiff_t i0) const {
        check(0, i0);
        return i0;
    }
    std::ptrdiff_t index(std::ptrdiff_t i0, std::ptrdiff_t i1) const {
        check(0, i0); check(1, i1);
        return i0 + i1 * column_stride();
    }
    std::ptrdiff_t index(std::ptrdiff_t i0, std::ptrdiff_t i1, std::ptrdiff_t i2) const {
        check(0, i0); check(1, i1); check(2, i2);
        return i0 + i1 * column_stride() + i2 * stride_[2];
    }
    std::ptrdiff_t index(std::ptrdiff_t i0, std::ptrdiff_t i1, std::ptrdiff_t i2, std::ptrdiff_t i3) const {
        check(0, i0); check(1, i1); check(2, i2); check(3, i3);
        return i0 + i1 * column_stride() + i2 * stride_[2] + i3 * stride_[3];
    }
    std::ptrdiff_t column_stride() const {
        if constexpr (Rows > 0) return Rows;
        return stride_[1];
    }
    void check([[maybe_unused]] int dim, [[maybe_unused]] std::ptrdiff_t i) const {
        assert(i >= lo_[dim] && i < lo_[dim] + n_[dim] && "table index out of bounds");
    }

    std::vector<T, TableAllocator<T>> v_;
    std::array<int, Rank> lo_;
    std::array<int, Rank> n_;
    std::array<std::ptrdiff_t, Rank> stride_;
    std::ptrdiff_t base_ = 0;
    T* origin_ = nullptr;  // v_.data() + base_ (none while empty)
};

}  // namespace vorta
