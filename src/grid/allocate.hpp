// Allocation of the grid tables: a failed request stops the run with the
// program's message for it ("PROGRAM COULD NOT ALLOCATE ...").
#pragma once

#include <new>

#include "core/errors.hpp"

namespace vorta {

template <class F>
void allocate_or_stop(const char* text, F&& f) {
    try {
        f();
    } catch (const std::bad_alloc&) {
        throw Fatal(text);
    }
}

}  // namespace vorta
