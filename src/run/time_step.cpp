#include "run/time_step.hpp"

#include <string>

#include "collide/collide.hpp"
#include "collide/sample.hpp"
#include "core/format.hpp"
#include "core/store.hpp"
#include "motion/enter.hpp"
#include "motion/move.hpp"
#include "run/ensemble.hpp"
#include "run/restart.hpp"
#include "run/steering.hpp"

namespace vorta {

StepReport time_step(Run& r, Ensemble* ensemble) {
    Clock& c = r.clock;
    StepReport rep;
    if (!(c.TFLOW < c.TSTOP)) {
        rep.finished = true;
        return rep;
    }
    c.TFLOW += c.DTM;
    poll_close(r);
    r.kit->step_started();

    // Before the first output the log says when the displays begin.
    if (c.TFLOW < c.DTOUT)
        r.kit->log_message("Flowfield and surface displays will commence at time   " + fmt::general(c.DTOUT, 12, 6));

    // Every schedule comparison is strict and made after the increment, so an
    // event due exactly at the new flow time waits for the next step. The stream
    // enters at every step, each molecule where it would be now, so that the
    // cells along a stream side hold the stream density at every step and every
    // sample, not only just after an entry.
    enter(r);
    move_molecules(r);
    collide(r);
    if (c.TNXSMP < c.TFLOW) {
        prepare_sample_index(r);
        static const std::string blank_message(69, ' ');  // built once: sampling steps allocate nothing
        r.kit->log_message(blank_message);
        sample_flow(r);
        rep.sampled = true;
        if (c.TNXOUT < c.TFLOW) {
            output_results(r, ensemble);
            if (ensemble) ensemble->write_restart(r);
            else write_restart(r);
            rep.output = true;
        }
    }
    rep.finished = !(c.TFLOW < c.TSTOP);
    return rep;
}

}  // namespace vorta
