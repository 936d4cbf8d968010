#include "run/continue_run.hpp"

#include <istream>
#include <ostream>

#include "core/store.hpp"
#include "run/steering.hpp"

namespace vorta {

namespace {

// The next number on the console; 0 when there is none (end of input, or a word).
template <class T>
T answer(std::istream& in) {
    T v{};
    if (!(in >> v)) {
        in.clear();
        std::string rest;
        std::getline(in, rest);
        return T{};
    }
    return v;
}

// The console questions of a run stored without the window: a new sample, the
// moves per mean collision time, the stream density and the molecule number.
void console_continuation(Run& r, std::istream& in, std::ostream& out) {
    out << "Input 1 for new sample, 0 to continue current sample :-" << std::endl;
    if (answer<int>(in) != 1) return;
    reset_sample(r);

    out << "Input 0 retain current value of (moves / mean collision time), or\n"
        << "a new integer value for this quantity, (current value =" << r.prob.NMVMCT << ")  :-" << std::endl;
    const int n = answer<int>(in);
    if (n > 0) {
        const float old = r.clock.DTM;
        r.clock.DTM = r.clock.DTM * static_cast<float>(r.prob.NMVMCT) / static_cast<float>(n);
        out << "DTM changes from " << old << " to " << r.clock.DTM << std::endl;
        r.prob.NMVMCT = n;
    }

    out << "Input 0 to retain the current density and number of molecules,\n"
        << "or input 1 to change density and/or number of simulated molecules :-" << std::endl;
    if (answer<int>(in) != 1) return;
    out << "Input the (real) factor to change the stream or reference density :-" << std::endl;
    const float f1 = answer<float>(in);
    out << "Input the (real) factor to change the number :-" << std::endl;
    const float f2 = answer<float>(in);
    // Factors that are no positive numbers would empty or invert the flow: they change nothing.
    if (!(f1 > 0.0f) || !(f2 > 0.0f)) {
        out << "The factors must be above 0: the density and the molecules are kept" << std::endl;
        return;
    }
    r.stream.SDENS *= f1;
    r.stream.SPRES *= f1;
    r.prob.SND *= f1;
    if (f2 > 1.0f) out << "Molecules will be duplicated, sampling should be reset again later" << std::endl;
    scale_molecules(r, f2);
    r.prob.FNUM = r.prob.FNUM * f1 / f2;
}

}  // namespace

void reset_display_settings(Display& d, bool keep_half) {
    const Display defaults;
    const int idunits = d.IDUNITS, noutf = d.NOUTF, nstrm = d.NSTRM, ihalf = d.IHALF;
    const float reflen = d.REFLEN, refin = d.REFIN;
    Table<float, 1> xs = d.XSTRM, ys = d.YSTRM;
    d = defaults;
    d.IDUNITS = idunits;
    d.NOUTF = noutf;
    d.NSTRM = nstrm;
    d.XSTRM = xs;
    d.YSTRM = ys;
    d.REFLEN = reflen;
    d.REFIN = refin;
    if (keep_half) d.IHALF = ihalf;
}

RestartSet continue_run(Run& r, std::istream& in, std::ostream& out) {
    const RestartSet set = read_restart(r);
    reset_display_settings(r.display, false);
    if (r.clock.IWMODE == 0) console_continuation(r, in, out);
    return set;
}

}  // namespace vorta
