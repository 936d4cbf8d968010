/*
 * Turns the state of a run into numbered files: bitmaps cut out of the window's backing image and
 * a text log of the counters. write_output_files drives it: it takes the number from NOUTF, passes
 * the wanted writers one after another through a small guard that turns a Fatal into a reason
 * text, and then advances the number. Both writers build their whole content in memory before
 * handing it to write_file_atomically, so a failure while building leaves the file on disc
 * untouched.
 */
#include "ui/output_files.hpp"

#include <QBuffer>
#include <fstream>
#include <sstream>

#include "core/errors.hpp"
#include "core/files.hpp"
#include "core/format.hpp"

namespace vorta::ui {

namespace {

// The text of the count of reaction type k of the reacting air model.
const char* reaction_text(int k) {
    // Entry 0 is a filler so that k counts from 1, as RCOUNT does. The index is not checked: k
    // must lie in 0..23.
    static constexpr const char* T[24] = {
        "",
        "Number of  O2 + N  -> 2O + N    reactions is",
        "Number of  O2 + NO -> 2O + NO   reactions is",
        "Number of  O2 + N2 -> 2O + N2   reactions is",
        "Number of      2O2 -> 2O + O2   reactions is",
        "Number of  O2 + O  -> 3O        reactions is",
        "Number of  N2 + O  -> 2N + O    reactions is",
        "Number of  N2 + O2 -> 2N + O2   reactions is",
        "Number of  N2 + NO -> 2N + NO   reactions is",
        "Number of      2N2 -> 2N + N2   reactions is",
        "Number of  N2 + N  -> 3N        reactions is",
        "Number of  NO + N2 -> N  + O + N2  reactions is",
        "Number of  NO + O2 -> N  + O + O2  reactions is",
        "Number of      2NO -> N  + O + NO  reactions is",
        "Number of  NO + O  -> N  + 2O   reactions is",
        "Number of  NO + N  -> 2N + O    reactions is",
        "Number of  NO + O  -> O2 + N    reactions is",
        "Number of  N2 + O  -> NO + N    reactions is",
        "Number of  O2 + N  -> NO + O    reactions is",
        "Number of  NO + N  -> N2 + O    reactions is",
        "Number of  2O + M1 -> O2 + M1   reactions is",
        "Number of  2N + M2 -> N2 + M2   reactions is",
        "Number of       3N -> N2 + N    reactions is",
        "Number of  N + O + M3 -> NO + M3  reactions is"};
    return T[k];
}

// The reactions of the reacting air model, whose counts have texts of their own.
constexpr int AIR_REACTIONS = 23;

}  // namespace

std::string output_name(const char* prefix, int n, const char* extension) {
    return std::string(prefix) + fmt::four_digits(n) + extension;
}

std::string flow_log(const Run& r) {
    const Clock& k = r.clock;
    std::ostringstream o;
    // The leading line breaks set the heading off from whatever write_log_file puts in front, even
    // when that text does not end with a line break.
    o << "\n\n Current Flow Log :-\n\n";
    o << " Flow time " << fmt::free(k.TFLOW) << "  seconds\n";
    o << " Flow and surface properties were reset at time " << fmt::free(k.TSMPI) << "  sec\n";
    o << " Current number of molecules " << fmt::free(r.store.NMOL) << "\n";
    o << " The number at the start of the sample was " << fmt::free(k.NMSI) << "\n";
    o << " The total number of moves (since zero time) " << fmt::free(k.CMOVE) << "\n";
    o << " The total number of collisions " << fmt::free(k.CCOLL) << "\n";
    o << " The total number of surface interactions " << fmt::free(k.CREFL) << "\n";
    o << " The total number of molecules to have entered " << fmt::free(k.CENTER) << "\n";
    // The reaction counts: the air model's 23 types by their reactions, any other set by number.
    const int NREAC = r.gas.NREAC;
    // The number of reactions alone selects the wording. A gas without reactions writes no such
    // line, and with NREAC = 5 the third line begins " Number of type 3 reactions is".
    for (int j = 1; j <= NREAC; ++j) {
        if (NREAC == AIR_REACTIONS) o << " " << reaction_text(j);
        else o << " Number of type " << j << " reactions is";
        o << " " << fmt::free(r.sums.RCOUNT(j)) << "\n";
    }
    o << " Number of molecule removals due to round-off errors is " << fmt::free(k.NSUBS) << "\n";
    o << " Worst (in any cell) ratio of mean collisional separation \n";
    o << "                           to local mean free path is " << fmt::free(k.WCSMFP) << "\n";
    o << " Number os samples in the current results " << fmt::free(k.NSAMPL) << "\n";
    return o.str();
}

void save_area_bitmap(const MainWindow& w, const AreaFractions& a, const std::string& name) {
    QByteArray bytes;
    // The picture is encoded into memory first, so an encoding failure throws before
    // write_file_atomically is reached.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!w.backing().copy(w.area_rect(a)).save(&buffer, "BMP")) throw Fatal(name + ": the bitmap could not be made");
    // The length is passed explicitly because bitmap data holds zero bytes, at which a string made
    // from the bare pointer would end.
    write_file_atomically(name, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void write_log_file(const Run& r, const std::string& name) {
    std::string head;
    // Without the file the head stays empty and the log is the flow log alone. Binary mode copies
    // the line ends as they are.
    if (std::ifstream in("VORTA.DAT", std::ios::binary); in) head.assign(std::istreambuf_iterator<char>(in), {});
    write_file_atomically(name, head + flow_log(r));
}

std::string write_output_files(const MainWindow& w, Run& r, const OutputRequest& q) {
    const int n = r.display.NOUTF;
    std::string problem;
    // Each writer has its own try block, so a failed file does not keep the later ones from being
    // written. The first reason is the one kept. Exceptions other than Fatal pass through, and
    // NOUTF then stays as it was.
    auto attempt = [&](bool wanted, auto write) {
        if (!wanted) return;
        try {
            write();
        } catch (const Fatal& e) {
            if (problem.empty()) problem = e.what();
        }
    };
    attempt(q.flow, [&] { save_area_bitmap(w, FLOW_BITMAP_AREA, output_name("WF", n, ".BMP")); });
    attempt(q.surface, [&] { save_area_bitmap(w, SURFACE_BITMAP_AREA, output_name("WS", n, ".BMP")); });
    attempt(q.log, [&] { write_log_file(r, output_name("WL", n, ".TXT")); });
    attempt(q.screen && large_preset(w.screen_preset()),
            [&] { save_area_bitmap(w, WHOLE_AREA, output_name("W", n, ".BMP")); });
    // The number moves on even after a failure or with nothing ticked. The files of one call share
    // n: with NOUTF = 12 they are WF0012.BMP, WS0012.BMP, WL0012.TXT and W0012.BMP, and the next
    // call uses 13.
    ++r.display.NOUTF;
    return problem;
}

}  // namespace vorta::ui
