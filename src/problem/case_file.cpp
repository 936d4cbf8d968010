/*
 * Turns a CaseDescription into readable text in which a number stands first on its line and its
 * label follows. write_case is the single place that fixes the layout: title, memory and flow
 * type, working section, surfaces segment by segment, then the flow-disturbance boundary and the
 * stream. The small helpers above it turn numbers to text and pad them, so the labels line up.
 * save_case passes the same writer to write_file_atomically, so a file on disk and text sent to
 * another stream cannot differ. Some items are written only when they apply, so the order and the
 * conditions are part of the format.
 */
#include "problem/case_file.hpp"

#include <ostream>

#include "core/files.hpp"
#include "core/format.hpp"

namespace vorta {

namespace {

// A value line: the value, then its label from column 16 on.
void value(std::ostream& out, const std::string& v, const std::string& label) {
    out << v;
    // "12.5" has four characters, so eleven blanks follow here and one more below. A value of 15
    // characters or more gets just that last blank, so it never runs into its label.
    for (std::size_t k = v.size(); k < 15; ++k) out << ' ';
    out << ' ' << label << '\n';
}
// Both number overloads end in the string version, which alone does the padding.
void value(std::ostream& out, float v, const std::string& label) { value(out, fmt::free(v), label); }
void value(std::ostream& out, int v, const std::string& label) { value(out, std::to_string(v), label); }
// A label line, then the value line.
template <class T>
void labelled(std::ostream& out, const std::string& above, T v, const std::string& label) {
    out << above << '\n';
    value(out, v, label);
}

}  // namespace

void write_case(std::ostream& out, const CaseDescription& c, const std::string& title) {
    static const char* const rule = "------------------------------------------------------------------------";

    // Title block, memory allowance and flow type.
    std::string first = title.empty() ? std::string("VORTA case") : title;
    // A line break inside the title would add a line and push all later items out of place.
    for (char& ch : first)
        if (ch == '\n' || ch == '\r') ch = ' ';
    out << first << '\n'
        << "Case description: working section, surfaces and stream. Lengths in m,\n"
        << "temperatures in K, number densities per m3, velocities in m/s.\n"
        << "The flow lies to the right of each surface's segments in their order.\n"
        << rule << '\n';
    value(out, c.memory_mb, "memory allowance for molecules [MB]");
    value(out, c.flow_type, "flow type: 0 plane, 1 axially symmetric (axis at y = 0)");

    // Working section: each side's coordinate and kind.
    static const char* const side[4] = {"Minimum x", "Maximum x", "Minimum y", "Maximum y"};
    static const char* const name[4] = {"XMIN", "XMAX", "YMIN", "YMAX"};
    const float limit[4] = {c.XMIN, c.XMAX, c.YMIN, c.YMAX};
    out << "WORKING SECTION (side codes: 1 axis, 2 plane of symmetry, 3 stream, 4 vacuum)\n";
    for (int k = 0; k < 4; ++k) {
        if (k > 0) out << "--------------------\n";
        out << side[k] << '\n';
        if (k > 0) out << "--------------------\n";
        value(out, limit[k], std::string(name[k]) + " [m]");
        // The replace turns "Minimum x" into "minimum x" for use inside a sentence.
        value(out, c.sides[k], "side code of the side at " + std::string(side[k]).replace(0, 1, "m"));
    }

    // Surfaces as segments.
    out << rule << '\n'
        << "SURFACES: segments are 1 straight line, 2 clockwise arc, -2 anticlockwise arc;\n"
        << "the flow lies to the right of the segments in the order given; a segment\n"
        << "after the first starts where the previous one ends. Temperature code:\n"
        << "> 0 diffuse at that temperature [K], -1.5 < code <= 0 specular, <= -1.5 adiabatic\n"
        << rule << '\n';
    // The cast is needed: a std::size_t converts equally well to float and to int, so the call
    // would be ambiguous.
    value(out, static_cast<int>(c.surfaces.size()), "number of surfaces");
    for (std::size_t s = 0; s < c.surfaces.size(); ++s) {
        const CaseSurface& cs = c.surfaces[s];
        const std::string sn = "Surface " + std::to_string(s + 1);
        out << sn << '\n';
        value(out, static_cast<int>(cs.segments.size()), "number of segments");
        for (std::size_t k = 0; k < cs.segments.size(); ++k) {
            const Segment& g = cs.segments[k];
            out << "  Segment " << k + 1 << '\n';
            value(out, g.type, "segment type");
            out << (g.type == 1   ? "  (straight line)\n"
                    : g.type == 2 ? "  (clockwise arc)\n"
                                  : "  (anticlockwise arc)\n");
            // A straight line has no centre, so its segment goes directly to the start or end
            // point.
            if (g.type != 1) {
                labelled(out, "  arc centre x", g.xc, "[m]");
                labelled(out, "  arc centre y", g.yc, "[m]");
            }
            // Only the first segment carries a start; later ones take over the end of the one
            // before.
            if (k == 0) {
                labelled(out, "  start x", g.xs, "[m]");
                labelled(out, "  start y", g.ys, "[m]");
            }
            labelled(out, "  end x", g.xe, "[m]");
            labelled(out, "  end y", g.ye, "[m]");
        }
        labelled(out, sn + ": temperature code", cs.temperature_code, "");
    }

    // Flow-disturbance boundary and stream.
    labelled(out, "FLOW-DISTURBANCE BOUNDARY: 0 none, 1 present", c.IFDB, "");
    // With the flag at 0 both coordinates are left out, not written as zeros.
    if (c.IFDB == 1) {
        labelled(out, "YFDB: the boundary meets the side at minimum x at this y", c.YFDB, "[m]");
        labelled(out, "XFDB: the boundary meets the side at maximum y at this x", c.XFDB, "[m]");
    }
    labelled(out, "STREAM: number density", c.SND, "[1/m3]");
    labelled(out, "temperature", c.STMP, "[K]");
    labelled(out, "velocity in x", c.SVX, "[m/s]");
    labelled(out, "velocity in y", c.SVY, "[m/s]");
}

void save_case(const std::string& path, const CaseDescription& c, const std::string& title) {
    write_file_atomically(path, [&](std::ostream& out) { write_case(out, c, title); });
}

}  // namespace vorta
