// Demonstration cases and other case files: a case description read line by
// line, labels skipped, the first item of every value line taken.
#include <filesystem>
#include <system_error>

#include "core/constants.hpp"
#include "core/errors.hpp"
#include "problem/ranges.hpp"
#include "problem/setup.hpp"
#include "problem/text_records.hpp"

namespace vorta {

namespace {

// Side k of the working section (0 minimum x, 1 maximum x, 2 minimum y, 3
// maximum y): its coordinate and its side code. An upper limit must exceed the
// lower one, and the whole section must suit the set-up's base cells.
void read_side(RecordReader& in, CaseDescription& c, int k) {
    static const char* const name[4] = {"XMIN", "XMAX", "YMIN", "YMAX"};
    static const char* const side[4] = {"minimum x", "maximum x", "minimum y", "maximum y"};
    float* const limit[4] = {&c.XMIN, &c.XMAX, &c.YMIN, &c.YMAX};
    *limit[k] = in.real(std::string(name[k]) + " in m");
    check_coordinate(in, name[k], *limit[k]);
    if (k == 1 || k == 3) check_section_side(in, k == 1 ? 'x' : 'y', *limit[k - 1], *limit[k]);
    if (k == 3) check_section_elongation(in, c.XMAX - c.XMIN, c.YMAX - c.YMIN);
    int& code = c.sides[k];
    code =
        in.integer(std::string("the side code at ") + side[k] + " (1 axis, 2 plane of symmetry, 3 stream, 4 vacuum)");
    if (code < 1 || code > 4)
        in.fail(std::string("the side code at ") + side[k] + " must be 1, 2, 3 or 4, found " + std::to_string(code));
}

// The directory of the running program, or empty when it cannot be found.
std::filesystem::path program_dir() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : p.parent_path();
}

}  // namespace

CaseDescription read_case(const std::string& path) {
    RecordReader in(path, "case file");
    CaseDescription c;

    // Title block, memory allowance and flow type.
    in.skip(5, "the title block (5 lines)");
    c.memory_mb = in.real("the memory allowance for molecules in MB");
    if (!(c.memory_mb > 0.0f && c.memory_mb <= MAX_MEMORY_MB))
        in.fail("the memory allowance must lie between 0 and " + std::to_string(static_cast<int>(MAX_MEMORY_MB)) +
                " MB");
    c.flow_type = in.integer("the flow type (0 plane, 1 axially symmetric)");
    if (c.flow_type != 0 && c.flow_type != 1)
        in.fail("the flow type must be 0 (plane) or 1 (axially symmetric), found " + std::to_string(c.flow_type));

    // Working section and the kinds of its four sides.
    for (int k = 0; k < 4; ++k) {
        in.skip(k == 0 ? 2 : 3, "a label line");
        read_side(in, c, k);
    }

    // Surfaces as segments; a segment after the first starts where the
    // previous one ended. Arcs are checked here, at the line of their end, as
    // the problem data file would check them.
    in.skip(6, "a label line");
    int nsurf = in.integer("the number of surfaces");
    if (nsurf < 0) in.fail("the number of surfaces cannot be negative");
    in.within("the number of surfaces", nsurf, 0, MAX_SURFACES);
    auto coordinate = [&](const std::string& name) {
        const float v = in.real(name);
        check_coordinate(in, name, v);
        return v;
    };
    for (int s = 1; s <= nsurf; ++s) {
        const std::string sn = "surface " + std::to_string(s);
        CaseSurface surf;
        in.skip(1, "a label line");
        int nseg = in.integer("the number of segments of " + sn);
        if (nseg < 1) in.fail(sn + " needs at least one segment, found " + std::to_string(nseg));
        float xs = 0, ys = 0;  // start of the current segment
        for (int k = 1; k <= nseg; ++k) {
            const std::string gn = "segment " + std::to_string(k) + " of " + sn;
            Segment g;
            in.skip(1, "a label line");
            g.type = in.integer("the type of " + gn + " (1 line, 2 clockwise arc, -2 anticlockwise arc)");
            if (g.type != 1 && g.type != 2 && g.type != -2)
                in.fail("the type of " + gn + " must be 1, 2 or -2, found " + std::to_string(g.type));
            in.skip(1, "a label line");
            if (g.type != 1) {
                in.skip(1, "a label line");
                g.xc = coordinate("the arc centre x of " + gn);
                in.skip(1, "a label line");
                g.yc = coordinate("the arc centre y of " + gn);
            }
            if (k == 1) {
                in.skip(1, "a label line");
                g.xs = xs = coordinate("the start x of " + sn);
                in.skip(1, "a label line");
                g.ys = ys = coordinate("the start y of " + sn);
            }
            in.skip(1, "a label line");
            g.xe = coordinate("the end x of " + gn);
            in.skip(1, "a label line");
            g.ye = coordinate("the end y of " + gn);
            if (g.type != 1) check_arc_ends(in, s, k, xs, ys, g.xe, g.ye, g.xc, g.yc);
            xs = g.xe;
            ys = g.ye;
            surf.segments.push_back(g);
        }
        in.skip(1, "a label line");
        surf.temperature_code = in.real("the temperature code of " + sn);
        check_temperature_code(in, sn, surf.temperature_code);
        c.surfaces.push_back(std::move(surf));
    }

    // Flow-disturbance boundary.
    in.skip(1, "a label line");
    c.IFDB = in.integer("the flow-disturbance boundary flag (0 or 1)");
    if (c.IFDB != 0 && c.IFDB != 1)
        in.fail("the flow-disturbance boundary flag must be 0 or 1, found " + std::to_string(c.IFDB));
    if (c.IFDB == 1) {
        in.skip(1, "a label line");
        c.YFDB = in.real("YFDB in m");
        check_disturbance_boundary(in, "YFDB", c.YFDB, c.YMIN, c.YMAX);
        in.skip(1, "a label line");
        c.XFDB = in.real("XFDB in m");
        check_disturbance_boundary(in, "XFDB", c.XFDB, c.XMIN, c.XMAX);
    }

    // Stream.
    in.skip(1, "a label line");
    c.SND = in.real("the stream number density per m3");
    check_number_density(in, c.SND);
    in.skip(1, "a label line");
    c.STMP = in.real("the stream temperature in K");
    check_stream_temperature(in, c.STMP);
    in.skip(1, "a label line");
    c.SVX = in.real("the stream velocity in x in m/s");
    check_speed(in, "the stream velocity in x", c.SVX);
    in.skip(1, "a label line");
    c.SVY = in.real("the stream velocity in y in m/s");
    check_speed(in, "the stream velocity in y", c.SVY);
    return c;
}

std::string demo_case_path(int k) {
    namespace fs = std::filesystem;
    const std::string name = "VODEMO" + std::to_string(k) + ".DAT";
    std::error_code ec;
    if (fs::exists(name, ec)) return name;

    // The installed data directory beside the program, then the source tree's.
    std::vector<fs::path> dirs;
    fs::path pd = program_dir();
    if (!pd.empty()) {
        dirs.push_back(pd / ".." / "data");
        dirs.push_back(pd / "data");
    }
#ifdef VORTA_DATA_DIR
    dirs.emplace_back(VORTA_DATA_DIR);
#endif
    for (const auto& d : dirs)
        if (fs::exists(d / name, ec)) return (d / name).lexically_normal().string();
    return name;
}

}  // namespace vorta
