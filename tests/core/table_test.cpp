#include <gtest/gtest.h>

#include <cstdint>

#include "core/table.hpp"

using vorta::Range;
using vorta::Table;

TEST(Table, ColumnMajorWithLowerBounds) {
    Table<double, 3> t(Range(0, 2), 4, 3);  // (0..2, 1..4, 1..3)
    EXPECT_EQ(t.size(), 3u * 4u * 3u);
    t(0, 1, 1) = 1.0;
    t(1, 1, 1) = 2.0;
    t(0, 2, 1) = 3.0;
    t(2, 4, 3) = 9.0;
    EXPECT_EQ(t.data()[0], 1.0);
    EXPECT_EQ(t.data()[1], 2.0);  // first index fastest
    EXPECT_EQ(t.data()[3], 3.0);
    EXPECT_EQ(t.data()[t.size() - 1], 9.0);
    EXPECT_EQ(t.lower(0), 0);
    EXPECT_EQ(t.upper(2), 3);
}

TEST(Table, GrowKeepsContentsByIndexAndZeroesNewElements) {
    Table<int, 2> t(3, 2);
    for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 3; ++i) t(i, j) = 10 * i + j;
    t.grow(4, 3);
    for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(t(i, j), 10 * i + j);
    EXPECT_EQ(t(4, 1), 0);
    EXPECT_EQ(t(1, 3), 0);
    t.resize(2, 2);
    EXPECT_EQ(t(1, 1), 0);
}

// A table reaches its elements through the address of element (0, ..., 0) kept
// beside the storage: a copy must reach its own storage, a moved-to table the
// storage it took over, and a moved-from or cleared table none.
TEST(Table, CopiesAndMovesReachTheirOwnElements) {
    Table<float, 2> a(Range(0, 2), Range(-1, 3));
    for (int j = -1; j <= 3; ++j)
        for (int i = 0; i <= 2; ++i) a(i, j) = static_cast<float>(10 * i + j);
    Table<float, 2> b(a);
    b(1, 2) = -5.0f;
    EXPECT_EQ(a(1, 2), 12.0f);
    EXPECT_EQ(b(1, 2), -5.0f);
    EXPECT_EQ(b(2, -1), 19.0f);

    Table<float, 2> c;
    c = b;  // copy assignment
    b(2, 3) = -7.0f;
    EXPECT_EQ(c(2, 3), 23.0f);

    Table<float, 2> d(std::move(c));
    EXPECT_EQ(d(1, 2), -5.0f);
    EXPECT_TRUE(c.empty());
    c = std::move(d);  // the moved-from table takes storage again
    EXPECT_EQ(c(0, -1), -1.0f);
    Table<float, 2>& same = c;
    c = std::move(same);  // a move onto itself keeps the table
    EXPECT_EQ(c(2, 3), 23.0f);
    c.clear();
    EXPECT_TRUE(c.empty());
}

// A table whose first extent is fixed in its type lays out and reaches its
// elements as one whose extent is set at run time, grows as it does, and refuses
// a shape with another first extent.
TEST(Table, FixedRowsMatchRunTimeRows) {
    Table<int, 3, 3> fixed(3, 4, Range(0, 2));
    Table<int, 3> free(3, 4, Range(0, 2));
    for (int k = 0; k <= 2; ++k)
        for (int j = 1; j <= 4; ++j)
            for (int i = 1; i <= 3; ++i) fixed(i, j, k) = free(i, j, k) = 100 * k + 10 * j + i;
    ASSERT_EQ(fixed.size(), free.size());
    for (std::size_t n = 0; n < free.size(); ++n) EXPECT_EQ(fixed.data()[n], free.data()[n]) << n;
    EXPECT_EQ(&fixed(2, 3, 1) - fixed.data(), &free(2, 3, 1) - free.data());

    fixed.grow(3, 5, Range(0, 2));
    EXPECT_EQ(fixed(3, 4, 2), 243);
    EXPECT_EQ(fixed(1, 5, 0), 0);
    EXPECT_THROW(fixed.resize(2, 5, 3), std::logic_error);
}

// A table of large-page size or more has storage of its own mapping, which
// starts on a large-page boundary; it is zeroed, grown, copied and released like
// any other (the sanitizer's build keeps its own allocation).
TEST(Table, LargeTablesStartOnLargePagesAndBehaveAsOthers) {
    const int columns = static_cast<int>(vorta::LARGE_PAGE_BYTES / (2 * sizeof(float))) + 1000;  // just over
    Table<float, 2, 2> t(2, columns);
    if (vorta::MAP_LARGE_TABLES) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(t.data()) % vorta::LARGE_PAGE_BYTES, 0u);
    }
    EXPECT_EQ(t(1, 1), 0.0f);
    EXPECT_EQ(t(2, columns), 0.0f);
    for (int j = 1; j <= columns; ++j) t(1, j) = static_cast<float>(j);
    t.grow(2, 3 * columns);  // from a large block to a larger one
    EXPECT_EQ(t(1, columns), static_cast<float>(columns));
    EXPECT_EQ(t(2, 3 * columns), 0.0f);
    Table<float, 2, 2> copy(t);
    t.resize(2, 10);  // from a large block to a small one
    EXPECT_EQ(t(1, 10), 0.0f);
    EXPECT_EQ(copy(1, 7), 7.0f);
    EXPECT_EQ(copy(1, columns), static_cast<float>(columns));
}
