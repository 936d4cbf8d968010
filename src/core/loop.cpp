/*
 * Turns the kit's close request into an exception; a NullKit never causes one.
 */
#include "core/loop.hpp"

#include "core/errors.hpp"

namespace vorta {

void poll_close(Run& r) {
    if (r.kit->close_requested()) throw Closed();
}

}  // namespace vorta
