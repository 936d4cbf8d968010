#include "run/forces.hpp"

namespace vorta {

SurfaceForces surface_forces(const Run& r, int s) {
    SurfaceForces f;
    float speed = r.stream.SSPEED;
    double dt = sampled_time(r);
    if (speed < 1e-5f || dt <= 1e-10 || s < 1 || s > r.prob.NSURF) return f;
    // Momentum given to the surface per unit time, resolved along and across the stream.
    double k = static_cast<double>(r.prob.FNUM) / dt;
    double fx = k * r.sums.SFORCE(FORCE_X, s), fy = k * r.sums.SFORCE(FORCE_Y, s);
    double ca = r.prob.SVX / speed, sa = r.prob.SVY / speed;
    f.drag = fx * ca + fy * sa;
    f.lift = fy * ca - fx * sa;
    f.moment = k * r.sums.SFORCE(MOMENT, s);
    f.valid = true;
    return f;
}

}  // namespace vorta
