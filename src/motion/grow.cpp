/*
 * Throws Fatal on every request to enlarge the molecule store or rescale its molecules.
 */
#include "motion/grow.hpp"

#include "core/errors.hpp"

namespace vorta {

void extend_mnm(Run&, float) { throw Fatal("PROGRAM COULD NOT ALLOCATE SPACE FOR EXTEND_MNM"); }

void scale_molecules(Run&, float) { throw Fatal("PROGRAM COULD NOT ALLOCATE SPACE FOR EXTEND_MNM"); }

}  // namespace vorta
