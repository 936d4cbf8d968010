#include "collide/react.hpp"

#include "core/errors.hpp"

namespace vorta {

bool react(Run& r, int, int&, int&, int&, int&, float&, float&, const float (&)[3], float&, float&) {
    if (r.gas.NREAC > 0) throw Fatal("Chemical reactions are not yet available in this version");
    return false;
}

void remove_consumed(Run&, int) {}

}  // namespace vorta
