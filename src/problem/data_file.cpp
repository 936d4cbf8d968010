// The problem data reader: "ZARND.DAT" into the run state, with every item
// echoed in readable sentences to the summary "ZARND.TXT".
#include "problem/data_file.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/constants.hpp"
#include "core/errors.hpp"
#include "core/files.hpp"
#include "core/format.hpp"
#include "core/numerics.hpp"
#include "problem/chemistry.hpp"
#include "problem/gas.hpp"
#include "problem/ranges.hpp"
#include "problem/text_records.hpp"

namespace vorta {

namespace {

// The summary: sentences as they stand, each value preceded by one blank.
class Summary {
public:
    // Text is added with no blank, so a literal that follows a value must bring its own leading
    // blank, as " segments" does. A literal before a value needs none at its end.
    Summary& operator<<(const char* s) {
        cur_ += s;
        return *this;
    }
    // Numbers go through fmt::free and then value, which sets the blank. At the start of a line
    // there is no blank, so limits 0 and 1 with "," between them come out as "0, 1" after a label
    // ending in "are".
    Summary& operator<<(float x) { return value(fmt::free(x)); }
    Summary& operator<<(int n) { return value(fmt::free(n)); }
    // Moves the current line into the finished text. Whatever has been added since the last end is
    // not part of text(), so a stop in mid-sentence leaves only whole lines in the summary.
    void end() {
        text_ += cur_ + '\n';
        cur_.clear();
    }
    // The comma operator runs end after the text has been added. The callers use the same form,
    // "out << ..., out.end()", to keep a sentence and its line end in one statement.
    void line(const char* s) { *this << s, end(); }
    const std::string& text() const { return text_; }

private:
    Summary& value(const std::string& v) {
        if (!cur_.empty()) cur_ += ' ';
        cur_ += v;
        return *this;
    }
    std::string text_, cur_;
};

std::string num(int n) { return std::to_string(n); }

// A point read as "x , y": both coordinates in range.
std::pair<float, float> point(RecordReader& in, const std::string& name) {
    // The pair is read as one item, then each coordinate is tested under its own name, so a
    // message can tell x from y.
    const auto [x, y] = in.pair(name);
    check_coordinate(in, "x of " + name, x);
    check_coordinate(in, "y of " + name, y);
    return {x, y};
}

// Surface s given as segments: reads them and generates its NPTS(s) points.
void points_from_segments(RecordReader& in, Problem& p, Summary& out, int s, int nseg) {
    // The caller must have set NPTS(s), grown XSI and YSI to at least that many rows, and limited
    // nseg to 1..NPTS(s) - 1. The loop then fills the rows 1 to npts without a gap.
    const int npts = p.NPTS(s);
    out << "Surface" << s << " is comprised of" << nseg << " segments", out.end();
    int q = 0;             // points stored so far
    float xs = 0, ys = 0;  // start of the current segment
    for (int k = 1; k <= nseg; ++k) {
        const std::string gn = "segment " + num(k) + " of surface " + num(s);
        // The type decides what is read next: a centre follows for 2 and -2 but not for 1, so a
        // wrong type would shift the meaning of all later items.
        int t = in.integer("the type of " + gn + " (1 line, 2 clockwise arc, -2 anticlockwise arc)");
        float xc = 0, yc = 0;
        if (t == 1) {
            out << "Segment" << k << " is a straight line", out.end();
        } else if (t == 2 || t == -2) {
            out << "Segment" << k << " is a circular arc", out.end();
            out.line(t == 2 ? "The arc is in a clockwise direction" : "The arc is in an anticlockwise direction");
            std::tie(xc, yc) = point(in, "the arc centre of " + gn);
            out << " The arc is a circle with center at" << xc << yc, out.end();
        } else {
            // The code below relies on fail not returning, since any type other than 1 is treated
            // as an arc from here on.
            in.fail("the type of " + gn + " must be 1, 2 or -2, found " + num(t));
        }
        // Only the first segment has a start in the data. Later ones begin at xs and ys as left by
        // the end of the previous pass.
        if (k == 1) {
            std::tie(xs, ys) = point(in, "the start point of surface " + num(s));
            out << "The segment starts at" << xs << ys, out.end();
        }
        auto [xe, ye] = point(in, "the end point of " + gn);
        out << "The segment ends at" << xe << ye, out.end();

        // An arc's ends must lie on one circle about its centre.
        float R = 0, ts = 0, te = 0;
        if (t != 1) {
            // This check must come before R is taken, because R is measured from the start point
            // alone and the end is then reached by angle.
            check_arc_ends(in, s, k, xs, ys, xe, ye, xc, yc);
            R = std::sqrt((xs - xc) * (xs - xc) + (ys - yc) * (ys - yc));
            ts = angle_about(xs, ys, xc, yc);
            te = angle_about(xe, ye, xc, yc);
        }

        // Points of the segment: read for all but the last, which takes the
        // points still missing. Every segment must add at least one point.
        int m;
        if (k < nseg) {
            m = in.integer("the number of points of " + gn);
            // The first segment's count includes its start point, so 2 is the least that still
            // leaves one new point. Later segments do not count their start, which is already
            // stored as the previous end.
            if (m < (k == 1 ? 2 : 1))
                in.fail("the number of points of " + gn + " must be at least " + (k == 1 ? "2" : "1") + ", found " +
                        num(m));
            // Equality is refused too, since the last segment must still get a point. With 10
            // points and 4 stored, 5 more leave one for the last segment, while 6 would leave
            // none.
            if (q + m >= npts)
                in.fail("the points of the segments of surface " + num(s) + " reach " + num(q + m) +
                        " before its last segment, but the surface has " + num(npts) + " points");
        } else {
            // No count is read for the last segment. With 10 points and 7 stored it takes 3; if it
            // is also the first, it takes all of them, start included.
            m = npts - q;
        }
        // The start point is stored once, for the first segment only, and taken off the count.
        // From here m is the number of steps along the segment, at least 1, so the divisions by fm
        // below are never by zero.
        if (k == 1) {
            ++q;
            p.XSI(q, s) = xs;
            p.YSI(q, s) = ys;
            --m;
        }

        // Lines at equal spacing; arcs at equal angles in their own direction,
        // a full circle when the end meets the start.
        const float d = te - ts;
        // The angles of a clockwise arc that returns to its start may differ slightly by rounding,
        // so closure is a tolerance, not an equality.
        const bool closes = std::fabs(d) < ARC_CLOSED_ANGLE;
        for (int j = 1; j <= m; ++j) {
            const float fj = static_cast<float>(j), fm = static_cast<float>(m);
            float x, y;
            if (t == 1) {
                // Multiplying by j and dividing by m, instead of adding a step each time, keeps
                // rounding from building up. From 0 to 2 with m = 4 the points fall at 0.5, 1, 1.5
                // and 2.
                x = xs + fj * (xe - xs) / fm;
                y = ys + fj * (ye - ys) / fm;
            } else {
                float phi;
                // Anticlockwise means a growing angle, so with the end angle larger the sweep is
                // simply d. From 0.5 to 1.5 in 4 steps the angles are 0.75, 1, 1.25 and 1.5.
                if (ts < te && t == -2) {
                    phi = ts + fj * d / fm;
                } else if (ts < te) {  // clockwise the long way round
                    // Clockwise the angle must fall although the end angle is larger, so the arc
                    // passes through zero. From 1 to 2 the sweep is 2 pi - 1, about 5.28; angles
                    // below zero are brought back by one turn.
                    phi = ts - fj * (TWOPI - d) / fm;
                    if (phi < 0.0f) phi += TWOPI;
                } else if (t == 2) {
                    // Here d is zero or negative, so adding it already lowers the angle: from 3 to
                    // 1 in 4 steps gives 2.5, 2, 1.5 and 1. When the ends meet, d would put all
                    // points on one spot, so a whole turn is used instead.
                    phi = closes ? ts - fj * TWOPI / fm : ts + fj * d / fm;
                    if (phi < 0.0f) phi += TWOPI;
                } else {  // anticlockwise the long way round
                    // The angle must grow past a full turn to reach a smaller end angle. From 5 to
                    // 1, d is -4 and the sweep 2 pi - 4, about 2.28. Equal angles give d = 0 and
                    // so a full circle.
                    phi = ts + fj * (d + TWOPI) / fm;
                    if (phi > TWOPI) phi -= TWOPI;
                }
                x = xc + R * std::cos(phi);
                y = yc + R * std::sin(phi);
            }
            // q runs on across segments, so points stay in the order of the outline. Since the
            // last segment took npts - q, it ends exactly at npts.
            ++q;
            p.XSI(q, s) = x;
            p.YSI(q, s) = y;
        }
        // The next segment starts from the end point as read, not from the last computed one, so
        // the rounding of cos and sin is not carried along.
        xs = xe;
        ys = ye;
    }
}

// The surfaces: points (listed or from segments), reflection, velocities and
// the surface region with its layer weights.
void read_surfaces(RecordReader& in, Run& r, Summary& out) {
    // Needs NSURF, IAXI and the limits of the working section, which read_records reads first. The
    // items of one surface are read completely before the next surface begins.
    Problem& p = r.prob;
    const int n = p.NSURF;
    p.NPTS.resize(n);
    p.NSEGS.resize(n);
    p.TSURF.resize(n);
    p.VSURF.resize(2, n);
    p.DEPTH.resize(n);
    p.NLAY.resize(n);
    p.LRATIO.resize(n);
    p.MXPTS = 0;
    p.MXLAY = 0;
    // The point and layer tables start with no rows and are grown as larger surfaces turn up,
    // because the largest counts are not known before all surfaces have been read.
    p.XSI.resize(0, n);
    p.YSI.resize(0, n);
    p.LAYW.resize(0, n);
    for (int s = 1; s <= n; ++s) {
        const std::string sn = "surface " + num(s);
        p.NPTS(s) = in.integer("the number of points of " + sn);
        if (p.NPTS(s) < 2) in.fail(sn + " needs at least 2 points, found " + num(p.NPTS(s)));
        // The tables are rectangular, so one large surface costs its rows for all n. With 4
        // surfaces each may have at most a quarter of MAX_POINT_TABLE. The division is safe from n
        // = 0, as the loop does not run then.
        in.within("the number of points of " + sn, p.NPTS(s), 2, MAX_POINT_TABLE / n,
                  " (the point tables hold " + num(MAX_POINT_TABLE) +
                  " points in all, as many for every surface as for the largest)");
        out << "Surface" << s << " is defined by" << p.NPTS(s) << " points", out.end();
        // Grown before the points of this surface are stored, and only when it is larger than all
        // earlier ones. The points of earlier surfaces have to survive this, so it is grow and not
        // resize.
        if (p.NPTS(s) > p.MXPTS) {
            p.MXPTS = p.NPTS(s);
            p.XSI.grow(p.MXPTS, n);
            p.YSI.grow(p.MXPTS, n);
        }
        int nseg = in.integer("the number of segments of " + sn + " (0: points listed)");
        if (nseg < 0) in.fail("the number of segments of " + sn + " cannot be negative");
        // One point is the start of the outline and each segment adds at least one more, so 3
        // points allow at most 2 segments. points_from_segments depends on this limit.
        in.within("the number of segments of " + sn, nseg, 0, p.NPTS(s) - 1, " (each segment adds a point at least)");
        p.NSEGS(s) = nseg;
        // Zero segments is not an error but the choice of the other input form, in which all
        // NPTS(s) points follow one by one.
        if (nseg == 0) {
            out << "The points on line" << s << " are read individually", out.end();
            for (int q = 1; q <= p.NPTS(s); ++q) {
                auto [x, y] = point(in, "point " + num(q) + " of " + sn);
                p.XSI(q, s) = x;
                p.YSI(q, s) = y;
                out << "Point" << q << " is at" << x << y, out.end();
            }
        } else {
            points_from_segments(in, p, out, s, nseg);
        }

        // Reflection from the temperature code.
        p.TSURF(s) = in.real("the temperature code of " + sn);
        check_temperature_code(in, sn, p.TSURF(s));
        // One real number carries both the kind of reflection and, for a diffuse surface, its
        // temperature. The number itself stays in TSURF and surface_model works out the kind from
        // it.
        switch (surface_model(p.TSURF(s))) {
            case SurfaceModel::diffuse:
                out << "Surface" << s << " is diffusely reflecting at temperature" << p.TSURF(s), out.end();
                break;
            case SurfaceModel::specular: out << "Surface" << s << " is specularly reflecting", out.end(); break;
            case SurfaceModel::adiabatic: out << "Surface" << s << " is a diffuse adiabatic surface", out.end(); break;
        }
        p.VSURF(SURF_SPEED, s) = in.real("the in-plane velocity of " + sn);
        check_speed(in, "the in-plane velocity of " + sn, p.VSURF(SURF_SPEED, s));
        out << " with an in-plane velocity of" << p.VSURF(SURF_SPEED, s), out.end();
        // The same slot SURF_SPIN holds a velocity in plane flow and an angular velocity in
        // axially symmetric flow, so its unit and its limits depend on IAXI.
        if (p.IAXI == 0) {
            p.VSURF(SURF_SPIN, s) = in.real("the out-of-plane velocity of " + sn);
            check_speed(in, "the out-of-plane velocity of " + sn, p.VSURF(SURF_SPIN, s));
        } else {
            // The fastest point of a spinning surface is at most the section's largest radius out.
            p.VSURF(SURF_SPIN, s) = in.real("the angular velocity of " + sn);
            // The limit falls as the section gets wider: with a largest radius of 0.5 m, w is
            // twice MAX_SPEED in number, and with 2 m it is half. Both signs are allowed, for spin
            // either way.
            const float w = MAX_SPEED / std::max(std::fabs(p.YMIN), std::fabs(p.YMAX));
            in.within("the angular velocity of " + sn, p.VSURF(SURF_SPIN, s), -w, w,
                      " rad/s (a surface speed of at most " + fmt::free(MAX_SPEED) + " m/s within the section)");
        }
        out << (p.IAXI == 0 ? " with an out-of-plane velocity of" : " with an angular velocity of")
            << p.VSURF(SURF_SPIN, s);
        out.end();

        // Surface region: depth, layers growing linearly to LRATIO times the first.
        p.DEPTH(s) = in.real("the depth of the surface region of " + sn);
        // Written as a negated comparison so that a value that is not a number is refused as well;
        // "<= 0" would let it pass.
        if (!(p.DEPTH(s) > 0.0f)) in.fail("the depth of the surface region of " + sn + " must be positive");
        // The depth is limited relative to the section, so the same surface data may be accepted
        // in a large section and refused in a small one.
        const float longer_side = std::max(p.XMAX - p.XMIN, p.YMAX - p.YMIN);
        in.within("the depth of the surface region of " + sn, p.DEPTH(s), 0.0f, MAX_DEPTH_SECTIONS * longer_side,
                  " m (" + fmt::free(MAX_DEPTH_SECTIONS) + " times the longer side of the working section)");
        out << " The depth of the surface region is" << p.DEPTH(s), out.end();
        p.NLAY(s) = in.integer("the number of cell layers of " + sn);
        if (p.NLAY(s) < 2) in.fail(sn + " needs at least 2 cell layers, found " + num(p.NLAY(s)));
        in.within("the number of cell layers of " + sn, p.NLAY(s), 2, MAX_LAYERS,
                  " (the layers are found in " + num(LAYER_STEPS) + " steps of the depth)");
        out << " and the number of cell layers is" << p.NLAY(s), out.end();
        p.LRATIO(s) = in.integer("the outermost layer factor of " + sn);
        if (p.LRATIO(s) < 1) in.fail("the outermost layer factor of " + sn + " must be at least 1");
        in.within("the outermost layer factor of " + sn, p.LRATIO(s), 1, MAX_LAYER_RATIO,
                  " (the layers are found in " + num(LAYER_STEPS) + " steps of the depth)");
        out << "The outermost layer is" << p.LRATIO(s) << " times thicker than the surface layer", out.end();
        // As with the points, the layer table follows the surface with the most layers. Surfaces
        // with fewer layers use only rows 1 to NLAY(s).
        if (p.NLAY(s) > p.MXLAY) {
            p.MXLAY = p.NLAY(s);
            p.LAYW.grow(p.MXLAY, n);
        }
        // Whole-number weights give the linear growth without a fraction. For 5 layers and a
        // factor of 3 they are 4, 6, 8, 10 and 12, the last being 3 times the first. A factor of 1
        // makes them all equal. At least 2 layers are needed, as a single one would get weight 0.
        p.LAYW(1, s) = p.NLAY(s) - 1;
        for (int k = 2; k <= p.NLAY(s); ++k) p.LAYW(k, s) = p.LAYW(k - 1, s) + p.LRATIO(s) - 1;
    }
}

// Detailed gas data: species, vibrational modes and reactions as read.
void read_gas_block(RecordReader& in, Run& r, Summary& out) {
    // The counts come first because they size the tables: NSPEC, MAXVIB, NREAC and, only with
    // reactions, NTBT. Reactions, third-body tables and species follow in that order, so the
    // species codes in the reactions can be tested against NSPEC before the species themselves are
    // read.
    Gas& g = r.gas;
    out.line("The gas data is read in detail");
    g.NSPEC = in.integer("the number of molecular species");
    if (g.NSPEC < 1) in.fail("the number of molecular species must be at least 1, found " + num(g.NSPEC));
    in.within("the number of molecular species", g.NSPEC, 1, MAX_SPECIES);
    out << "The number of molecular species is" << g.NSPEC, out.end();
    g.MAXVIB = in.integer("the maximum number of vibrational modes of any species");
    if (g.MAXVIB < 0) in.fail("the maximum number of vibrational modes cannot be negative");
    in.within("the maximum number of vibrational modes", g.MAXVIB, 0, MAX_VIB_MODES);
    out << "Maximum number of vibrational modes of any species is" << g.MAXVIB, out.end();
    g.NREAC = in.integer("the number of chemical reactions");
    if (g.NREAC < 0) in.fail("the number of chemical reactions cannot be negative");
    in.within("the number of chemical reactions", g.NREAC, 0, MAX_REACTIONS);
    out << "The number of chemical reactions is" << g.NREAC, out.end();
    // Set here since the item is missing from the data when there are no reactions. The loop over
    // third-body tables is then skipped.
    g.NTBT = 0;
    if (g.NREAC > 0) {
        g.NTBT = in.integer("the number of third-body tables");
        if (g.NTBT < 0) in.fail("the number of third-body tables cannot be negative");
        in.within("the number of third-body tables", g.NTBT, 0, g.NREAC, " (one for each reaction at most)");
        out << "The number of third-body tables is" << g.NTBT, out.end();
    }
    // One column is kept even without reactions, the same shape that build_reaction_tables
    // expects; it would otherwise grow the tables itself.
    g.REACIN.resize(5, std::max(1, g.NREAC));
    g.RDATA.resize(6, std::max(1, g.NREAC));
    g.TBEFF.resize(std::max(1, g.NTBT), g.NSPEC);

    // Reactions: five codes and five constants each.
    auto species_code = [&](const std::string& what, int v, int lo) {
        // g is captured by reference, so the upper limit is the NSPEC just read. The lowest code
        // allowed is passed in by the caller.
        if (v < lo || v > g.NSPEC)
            in.fail(what + " must be a species code " + num(lo) + ".." + num(g.NSPEC) + ", found " + num(v));
    };
    for (int N = 1; N <= g.NREAC; ++N) {
        const std::string rn = " of reaction " + num(N);
        out.line("");
        out << "The following data is for reaction" << N, out.end();
        out.line("");
        int A = in.integer("the species code of one molecule" + rn);
        species_code("the species code of one molecule" + rn, A, 1);
        out << "Species code of one molecule is" << A, out.end();
        int B = in.integer("the species code of the other molecule" + rn);
        species_code("the species code of the other molecule" + rn, B, 1);
        out << "Species code of the other molecule is" << B, out.end();
        int K = in.integer("the kind code" + rn + " (> 0 dissociation, 0 exchange, -1 recombination)");
        // The kind code has two uses: a positive value is itself the first product of a
        // dissociation, so it must not exceed NSPEC, while 0 and -1 only name the kind.
        if (K < -1 || K > g.NSPEC) in.fail("the kind code" + rn + " must be -1, 0 or a species code, found " + num(K));
        // P is a species in all three kinds, so it can be tested at once. What Q may be depends on
        // K and is tested in the branches below.
        int P = in.integer("the third species code" + rn);
        species_code("the third species code" + rn, P, 1);
        int Q = in.integer("the fourth species code" + rn);
        if (K > 0) {
            out << "First post-reaction species code in the dissociation" << K, out.end();
            out << "Second post-reaction species code" << P, out.end();
            species_code("the fourth species code" + rn, Q, 1);
            out << "Third post-reaction species code" << Q, out.end();
        } else if (K == -1) {
            out.line("The reaction is a recombination");
            out << "The post-recombination species code" << P, out.end();
            // Values below 1 name a table by their negative: with 2 tables, -2 is accepted and -3
            // refused. Zero passes as well and stands for no third body.
            if (Q < 1) {
                if (-Q > g.NTBT)
                    in.fail("the third-body table" + rn + " is " + num(-Q) + " but there are " + num(g.NTBT) +
                            " tables");
                out << "The code of the third-body table is" << -Q, out.end();
            } else {
                species_code("the third-body species code" + rn, Q, 1);
                out << "The species code of the third-body is" << Q, out.end();
            }
        } else {
            out.line("The reaction is an exchange reaction");
            out << "One post-reaction species code" << P, out.end();
            species_code("the fourth species code" + rn, Q, 1);
            out << "Other post-collision species code" << Q, out.end();
        }
        // Stored in the order read. build_reaction_tables takes the codes from REACIN again and
        // tests them once more, which also covers tables that did not come through this reader.
        const int codes[5] = {A, B, K, P, Q};
        for (int k = 1; k <= 5; ++k) g.REACIN(k, N) = codes[k - 1];
        static const char* const names[5] = {"The number of contributing internal degrees of freedom",
                                             "The activation energy", "1.E10 times the pre-exponential parameter",
                                             "The temperature exponent in the rate equation",
                                             "The energy of the reaction"};
        // Entry k - 1 of names, lowest, highest and unit belongs to row k of RDATA, so the four
        // lists must be changed together. The temperature exponent and the reaction energy may be
        // negative, the other three may not.
        static const float lowest[5] = {0.0f, 0.0f, 0.0f, -MAX_TEMPERATURE_EXPONENT, -MAX_REACTION_ENERGY};
        static const float highest[5] = {MAX_REACTION_DOF, MAX_REACTION_ENERGY, MAX_PRE_EXPONENTIAL,
                                         MAX_TEMPERATURE_EXPONENT, MAX_REACTION_ENERGY};
        static const char* const unit[5] = {"", " J", "", "", " J"};
        // Five of the six rows of RDATA are filled from the data. set_reaction_constants puts its
        // result in row REAC_CONST later, once the collision-pair table exists.
        for (int k = 1; k <= 5; ++k) {
            std::string what = names[k - 1];
            // The summary uses the name at the start of a sentence, an error message uses it in
            // the middle, so only the copy for messages gets a small letter. The name that starts
            // with a digit is left as it is.
            if (what[0] == 'T') what[0] = 't';
            g.RDATA(k, N) = in.real(what + rn);
            in.within(what + rn, g.RDATA(k, N), lowest[k - 1], highest[k - 1], unit[k - 1]);
            out << names[k - 1] << g.RDATA(k, N), out.end();
        }
    }

    // Third-body efficiencies.
    for (int t = 1; t <= g.NTBT; ++t) {
        out.line("");
        out << "The following data is for third-body probability" << t, out.end();
        out.line("");
        // Each table gives an efficiency for every species, in species order, with no code in the
        // data to tell them apart. Zero is allowed.
        for (int j = 1; j <= g.NSPEC; ++j) {
            const std::string what = "the efficiency of species " + num(j) + " in third-body table " + num(t);
            g.TBEFF(t, j) = in.real(what);
            in.within(what, g.TBEFF(t, j), 0.0f, MAX_THIRD_BODY_EFFICIENCY);
            out << "That for species" << j << " is" << g.TBEFF(t, j), out.end();
        }
    }

    // Species data.
    g.SFRAC.resize(g.NSPEC);
    g.SPROP.resize(4, g.NSPEC);
    g.SROT.resize(2, g.NSPEC);
    g.NVIBM.resize(g.NSPEC);
    // With no modes at all the tables are emptied, so nothing from an earlier filling of the same
    // run state stays behind.
    if (g.MAXVIB > 0) {
        g.VIBT.resize(g.MAXVIB, g.NSPEC);
        g.VIBC.resize(2, g.MAXVIB, g.NSPEC);
    } else {
        g.VIBT.clear();
        g.VIBC.clear();
    }
    float fractions = 0.0f;  // sum of the stream fractions read so far
    for (int j = 1; j <= g.NSPEC; ++j) {
        const std::string sp = " of species " + num(j);
        g.SFRAC(j) = in.real("the stream fraction" + sp);
        in.within("the stream fraction" + sp, g.SFRAC(j), 0.0f, 1.0f);
        fractions += g.SFRAC(j);
        // The sum can be tested only at the last species, and within a tolerance, because
        // fractions such as 0.79 and 0.21 are not exact in single precision. The negated
        // comparison also refuses a sum that is not a number.
        if (j == g.NSPEC && !(std::fabs(fractions - 1.0f) <= FRACTION_SUM_TOL))
            in.fail("the stream fractions of the " + num(g.NSPEC) + " species add up to " + fmt::free(fractions) +
                    ", not 1");
        out << "The fraction of species" << j << " in the stream is" << g.SFRAC(j), out.end();
        g.SPROP(DIAM, j) = in.real("the reference diameter" + sp + " in m");
        // Comes before the range test to give a plainer message for zero or a negative value. The
        // temperature and the mass below follow the same pattern.
        if (!(g.SPROP(DIAM, j) > 0.0f)) in.fail("the reference diameter" + sp + " must be positive");
        in.within("the reference diameter" + sp, g.SPROP(DIAM, j), MIN_DIAMETER, MAX_DIAMETER, " m");
        out << "The reference diameter of species" << j << " is" << g.SPROP(DIAM, j), out.end();
        g.SPROP(TREF, j) = in.real("the reference temperature" + sp + " in K");
        if (!(g.SPROP(TREF, j) > 0.0f)) in.fail("the reference temperature" + sp + " must be positive");
        in.within("the reference temperature" + sp, g.SPROP(TREF, j), MIN_TEMPERATURE, MAX_TEMPERATURE, " K");
        out << "The reference temperature of species" << j << " is" << g.SPROP(TREF, j), out.end();
        g.SPROP(VISC, j) = in.real("the viscosity-temperature power law" + sp);
        in.within("the viscosity-temperature power law" + sp, g.SPROP(VISC, j), MIN_VISCOSITY_EXPONENT,
                  MAX_VISCOSITY_EXPONENT, " (hard spheres to Maxwell molecules)");
        out << "The viscosity-temperature power law of species" << j << " is" << g.SPROP(VISC, j), out.end();
        g.SPROP(MASS, j) = in.real("the molecular mass" + sp + " in kg");
        if (!(g.SPROP(MASS, j) > 0.0f)) in.fail("the molecular mass" + sp + " must be positive");
        in.within("the molecular mass" + sp, g.SPROP(MASS, j), MIN_MOLECULAR_MASS, MAX_MOLECULAR_MASS, " kg");
        out << "The molecular mass of species" << j << " is" << g.SPROP(MASS, j), out.end();
        g.SROT(ROT_DOF, j) = in.integer("the rotational degrees of freedom" + sp);
        if (g.SROT(ROT_DOF, j) < 0) in.fail("the rotational degrees of freedom" + sp + " cannot be negative");
        in.within("the rotational degrees of freedom" + sp, g.SROT(ROT_DOF, j), 0, MAX_ROT_DOF);
        out << "Species" << j << " has" << g.SROT(ROT_DOF, j) << " rotational degrees of freedom", out.end();
        // A species without rotation has no collision number in the data, so zero is stored and no
        // item is read. An extra number there would be taken for the next item.
        g.SROT(ZROT, j) = 0;
        if (g.SROT(ROT_DOF, j) > 0) {
            g.SROT(ZROT, j) = in.integer("the rotational relaxation collision number" + sp);
            in.within("the rotational relaxation collision number" + sp, g.SROT(ZROT, j), 0, MAX_COLLISION_NUMBER);
            out << "and the relaxation collision number is" << g.SROT(ZROT, j), out.end();
        }
        g.NVIBM(j) = 0;
        // The mode count is asked for each species only if MAXVIB is above zero. A species may
        // have fewer modes than MAXVIB; its remaining rows in VIBT and VIBC are not filled here.
        if (g.MAXVIB > 0) {
            g.NVIBM(j) = in.integer("the number of vibrational modes" + sp);
            if (g.NVIBM(j) < 0 || g.NVIBM(j) > g.MAXVIB)
                in.fail("the number of vibrational modes" + sp + " must be 0.." + num(g.MAXVIB) + ", found " +
                        num(g.NVIBM(j)));
            out << "Species" << j << " has" << g.NVIBM(j) << " vibrational modes", out.end();
            for (int i = 1; i <= g.NVIBM(j); ++i) {
                const std::string mode = " of mode " + num(i) + sp;
                g.VIBT(i, j) = in.real("the characteristic temperature" + mode);
                in.within("the characteristic temperature" + mode, g.VIBT(i, j), MIN_TEMPERATURE, MAX_TEMPERATURE,
                          " K");
                out << "Char. temperature of mode" << i << " of species" << j << " is" << g.VIBT(i, j), out.end();
                g.VIBC(VIB_C1, i, j) = in.real("the constant C1" + mode);
                in.within("the constant C1" + mode, g.VIBC(VIB_C1, i, j), 0.0f, MAX_VIB_CONSTANT);
                g.VIBC(VIB_C2, i, j) = in.real("the constant C2" + mode);
                in.within("the constant C2" + mode, g.VIBC(VIB_C2, i, j), -MAX_VIB_CONSTANT, MAX_VIB_CONSTANT);
                // The sign of C2 chooses the meaning of C1: above zero both are constants of the
                // equation, at zero or below C1 is itself the collision number. That is why C2 may
                // be negative while C1 may not.
                if (g.VIBC(VIB_C2, i, j) > 0.0f) {
                    out << "The constant C1 in eqn(6.53) is" << g.VIBC(VIB_C1, i, j), out.end();
                    out << "The constant C2 in eqn(6.53) is" << g.VIBC(VIB_C2, i, j), out.end();
                } else {
                    out << "The constant vibrational collision number is" << g.VIBC(VIB_C1, i, j), out.end();
                }
            }
        }
    }
}

// Indexed directly by the gas option code. Entry 0 is only a placeholder, because code 0 leads to
// read_gas_block and prints no preset sentence.
const char* const PRESET_SENTENCE[8] = {"",
                                        "The gas is ideal air",
                                        "The gas is argon",
                                        "The gas is a hard sphere gas",
                                        "The gas is real air",
                                        "The gas is real nitrogen",
                                        "The gas is air with atomic oxygen and vibration",
                                        "The gas is air with atomic oxygen"};

// Indexed by side, in the order minimum x, maximum x, minimum y, maximum y. SIDE_KIND below is
// indexed by the side code less 1, so code 4 picks "a vacuum boundary".
const char* const SIDE_NAME[4] = {"The side at the minimum x coord is", "The side at the maximum x coord is",
                                  "The side at the minimum y coord is", "The side at the maximum y coord is"};
const char* const SIDE_KIND[4] = {"the axis of symmetry", "a plane of symmetry", "a stream boundary",
                                  "a vacuum boundary"};

// FNUM must give the working section at least one simulated molecule at the
// stream density, and no more than the store can hold. The section's volume is
// per metre of width in plane flow and of revolution about the axis in axially
// symmetric flow, where with radial weighting a radius y beyond RWREF counts
// 1 / (y / RWREF) of its volume, as the molecules are placed.
void check_molecules_in_section(const RecordReader& in, const Problem& p) {
    // Worked in double, as a number density times a volume divided by FNUM mixes very large and
    // very small numbers, and the limits may lie close together.
    const double xlen = static_cast<double>(p.XMAX) - p.XMIN;
    double volume = xlen * (static_cast<double>(p.YMAX) - p.YMIN);
    if (p.IAXI == 1) {
        // Radii below the axis count as zero, so a negative YMIN adds no volume.
        const double a = std::max(0.0, static_cast<double>(p.YMIN)), b = std::max(0.0, static_cast<double>(p.YMAX));
        if (p.IRWF == 0) {
            volume = xlen * PI * (b * b - a * a);
        } else {
            const double R = p.RWREF, ai = std::min(a, R), bi = std::min(b, R);
            // Inside R the full ring area counts. Beyond it a ring 2 pi y dy is scaled by R / y to
            // 2 pi R dy, which grows only linearly. For y from 0 to 3 with R = 1 this gives pi + 4
            // pi = 5 pi in place of 9 pi. The min and max make one of the parts vanish when the
            // section lies wholly on one side of R.
            volume = xlen * (PI * (bi * bi - ai * ai) + 2.0 * PI * R * (std::max(b, R) - std::max(a, R)));
        }
    }
    // For example, 1e20 per m3 in a volume of 0.02 with FNUM = 1e14 gives 20000 simulated
    // molecules.
    const double molecules = static_cast<double>(p.SND) * volume / p.FNUM;
    char count[32];
    std::snprintf(count, sizeof count, "%.3g", molecules);
    const std::string gives = "FNUM = " + fmt::free(p.FNUM) + " gives " + count +
                              " simulated molecules in the working section at the stream density";
    // Also refuses a result that is not a number. The upper test uses MAX_MOLECULES and not the
    // run's own MNM, which has not been read yet at this point.
    if (!(molecules >= 1.0)) in.fail(gives + ", fewer than one: the flow would hold no molecules");
    if (molecules > MAX_MOLECULES) in.fail(gives + "; the store holds at most " + num(MAX_MOLECULES));
}

void read_records(RecordReader& in, Run& r, Summary& out) {
    // The order of the reads is the format of the data file. It also matters to the checks: many
    // limits use values read earlier, so an item cannot be moved without looking at what the later
    // tests need.
    Problem& p = r.prob;
    out.line("Data summary for program ZARN");

    // Flow type and radial weighting.
    p.IAXI = in.integer("the flow type (0 plane, 1 axially symmetric)");
    if (p.IAXI != 0 && p.IAXI != 1) in.fail("the flow type must be 0 or 1, found " + num(p.IAXI));
    out.line(p.IAXI == 0 ? "The flow is two-dimensional" : "The flow is axially symmetric");
    // Both are set before the choice, so a plane flow, for which neither item is in the data,
    // still has defined values and the tests on IRWF below hold.
    p.IRWF = 0;
    p.RWREF = 0.0f;
    if (p.IAXI == 1) {
        p.IRWF = in.integer("the radial weighting flag (0 or 1)");
        if (p.IRWF != 0 && p.IRWF != 1) in.fail("the radial weighting flag must be 0 or 1, found " + num(p.IRWF));
        if (p.IRWF == 1) {
            p.RWREF = in.real("the reference radius of the radial weighting in m");
            if (!(p.RWREF > 0.0f)) in.fail("the reference radius of the radial weighting must be positive");
            check_coordinate(in, "the reference radius of the radial weighting", p.RWREF);
        }
    }
    if (p.IRWF == 0)
        out.line("There are no radial weighting factors");
    else
        out << "There are radial weighting factors with reference radius" << p.RWREF, out.end();

    // Working section and base grid.
    p.XMIN = in.real("XMIN in m");
    check_coordinate(in, "XMIN", p.XMIN);
    p.XMAX = in.real("XMAX in m");
    check_coordinate(in, "XMAX", p.XMAX);
    // Compares two limits and so has to wait until both have been read and have passed their own
    // range tests.
    check_section_side(in, 'x', p.XMIN, p.XMAX);
    p.YMIN = in.real("YMIN in m");
    check_coordinate(in, "YMIN", p.YMIN);
    p.YMAX = in.real("YMAX in m");
    check_coordinate(in, "YMAX", p.YMAX);
    check_section_side(in, 'y', p.YMIN, p.YMAX);
    out << "x limits of flowfield are" << p.XMIN << "," << p.XMAX, out.end();
    out << "y limits of flowfield are" << p.YMIN << "," << p.YMAX, out.end();
    p.NDIVX = in.integer("the number of x divisions");
    if (p.NDIVX < 1) in.fail("the number of x divisions must be at least 1, found " + num(p.NDIVX));
    const std::string cells_held =
        " (the cell tables of " + num(MAX_BASE_CELLS) + " base cells already take the memory of the largest store)";
    in.within("the number of x divisions", p.NDIVX, 1, MAX_BASE_CELLS, cells_held);
    p.NDIVY = in.integer("the number of y divisions");
    if (p.NDIVY < 1) in.fail("the number of y divisions must be at least 1, found " + num(p.NDIVY));
    // Dividing the limit by NDIVX bounds the product of the two counts without forming it, so it
    // cannot overflow. With 100 x divisions the y limit is a hundredth of MAX_BASE_CELLS, rounded
    // down.
    in.within("the number of y divisions", p.NDIVY, 1, MAX_BASE_CELLS / p.NDIVX,
              " with " + num(p.NDIVX) + " x divisions" + cells_held);
    out << p.NDIVX << "," << p.NDIVY << " divisions in the x,y directions", out.end();
    // One table serves both directions, so its second extent follows the larger of the two
    // division counts.
    r.grid.NDISP.resize(4, std::max(p.NDIVX, p.NDIVY));

    // Surfaces.
    p.NSURF = in.integer("the number of surfaces");
    if (p.NSURF < 0) in.fail("the number of surfaces cannot be negative");
    in.within("the number of surfaces", p.NSURF, 0, MAX_SURFACES);
    out << "There are" << p.NSURF << " separate surfaces", out.end();
    read_surfaces(in, r, out);

    // Flow-disturbance boundary.
    p.IFDB = in.integer("the flow-disturbance boundary flag (0 or 1)");
    if (p.IFDB != 0 && p.IFDB != 1)
        in.fail("the flow-disturbance boundary flag must be 0 or 1, found " + num(p.IFDB));
    // The two positions are in the data only when the flag is 1. Each is tested against the side
    // it lies on: YFDB against the y limits, XFDB against the x limits.
    if (p.IFDB == 0) {
        out.line("There is no flow disturbance boundary");
    } else {
        p.YFDB = in.real("YFDB in m");
        check_disturbance_boundary(in, "YFDB", p.YFDB, p.YMIN, p.YMAX);
        p.XFDB = in.real("XFDB in m");
        check_disturbance_boundary(in, "XFDB", p.XFDB, p.XMIN, p.XMAX);
        out << "The flow disturbance boundary is from y=" << p.YFDB << " on x=XMIN", out.end();
        out << "to x=" << p.XFDB << " on y=YMAX", out.end();
    }

    // Sides of the working section.
    for (int k = 1; k <= 4; ++k) {
        static const char* const side[4] = {"minimum x", "maximum x", "minimum y", "maximum y"};
        // IBS is used from index 1 to 4, the name tables from 0 to 3, hence the k - 1 beside them.
        p.IBS[k] = in.integer(std::string("the side code at ") + side[k - 1] +
                              " (1 axis, 2 plane of symmetry, 3 stream, 4 vacuum)");
        if (p.IBS[k] < 1 || p.IBS[k] > 4)
            in.fail(std::string("the side code at ") + side[k - 1] + " must be 1, 2, 3 or 4, found " + num(p.IBS[k]));
        out.line(SIDE_NAME[k - 1]);
        out.line(SIDE_KIND[p.IBS[k] - 1]);
    }

    // Stream.
    p.SND = in.real("the stream number density per m3");
    check_number_density(in, p.SND);
    out << "The number density of the stream or reference gas is" << p.SND, out.end();
    p.STMP = in.real("the stream temperature in K");
    check_stream_temperature(in, p.STMP);
    out << "The stream temperature is" << p.STMP, out.end();
    p.SVX = in.real("the stream velocity in x in m/s");
    check_speed(in, "the stream velocity in x", p.SVX);
    out << "The velocity component in the x direction is" << p.SVX, out.end();
    p.SVY = in.real("the stream velocity in y in m/s");
    check_speed(in, "the stream velocity in y", p.SVY);
    out << "The velocity component in the y direction is" << p.SVY, out.end();

    // Gas model: detailed data or a preset.
    int code = in.integer("the gas option code (0 detailed, 1..7 preset)");
    // Tested before any use, because the code also indexes PRESET_SENTENCE, which has 8 entries.
    if (code < 0 || code > 7) in.fail("Gas option " + num(code) + " has not yet been set");
    r.gas.GASOPT = code;
    if (code == 0) {
        // Only option 0 has a gas block in the data. For a preset the tables are filled by
        // fill_preset, and the next item read is FNUM.
        read_gas_block(in, r, out);
    } else {
        fill_preset(r, code);
        out.line(PRESET_SENTENCE[code]);
    }

    // Run control.
    p.FNUM = in.real("FNUM, the real molecules per simulated molecule");
    if (!(p.FNUM > 0.0f)) in.fail("FNUM must be positive");
    // Placed here because FNUM is the last value it needs; the section, the radial weighting and
    // the stream density have all been read above.
    check_molecules_in_section(in, p);
    out << "Each simulated molecule represents" << p.FNUM << " real molecules", out.end();
    p.TIMREF = in.real("the reference time in s");
    if (!(p.TIMREF > 0.0f)) in.fail("the reference time must be positive");
    in.within("the reference time", p.TIMREF, MIN_REFERENCE_TIME, MAX_REFERENCE_TIME, " s");
    out << "The reference time is" << p.TIMREF, out.end();
    p.ISTEADY = in.integer("the sampling mode (0 unsteady, 1 steady)");
    if (p.ISTEADY != 0 && p.ISTEADY != 1) in.fail("the sampling mode must be 0 or 1, found " + num(p.ISTEADY));
    out.line(p.ISTEADY == 0 ? "The sampling is for an unsteady flow" : "The sampling is for an eventual steady flow");
    p.OUTINT = in.real("the output interval in reference times");
    if (!(p.OUTINT > 0.0f)) in.fail("the output interval must be positive");
    in.within("the output interval", p.OUTINT, 0.0f, MAX_OUTPUT_INTERVAL,
              " reference times (the run stops at " + fmt::free(MAX_OUTPUT_INTERVAL) + " reference times)");
    out << "Results are output at intervals of" << p.OUTINT << " times the reference time", out.end();
    // AVGFRAC belongs to unsteady sampling and NOUTST, further down, to steady sampling. The data
    // holds only one of the two, so ISTEADY decides the number and order of the items that follow.
    if (p.ISTEADY == 0) {
        p.AVGFRAC = in.real("the fraction of the output interval for time-averaging");
        // A fraction of exactly 1 is allowed and means the whole interval, while 0 would leave no
        // time to average over.
        if (!(p.AVGFRAC > 0.0f && p.AVGFRAC <= 1.0f)) in.fail("the averaging fraction must lie in (0, 1]");
        out << "Fraction of time interval for time-averaging" << p.AVGFRAC, out.end();
    }
    p.NSPOI = in.integer("the number of samples in each output interval");
    if (p.NSPOI < 1) in.fail("the number of samples in each output interval must be at least 1");
    out << "There are" << p.NSPOI << " samples in each output interval", out.end();
    if (p.ISTEADY == 1) {
        p.NOUTST = in.integer("the output intervals before steady flow");
        if (p.NOUTST < 0) in.fail("the output intervals before steady flow cannot be negative");
        out << "Steady flow is assumed after" << p.NOUTST << " output intervals", out.end();
    }
    p.NMVMCT = in.integer("the molecule moves per mean collision time");
    if (p.NMVMCT < 1) in.fail("the molecule moves per mean collision time must be at least 1");
    in.within("the molecule moves per mean collision time", p.NMVMCT, 1, MAX_MOVES_PER_COLLISION);
    out << "There are" << p.NMVMCT << " molecule moves each mean collision time", out.end();
    r.store.MNM = in.integer("the maximum number of molecules");
    // Both ends are tested in one step, before MMREF is derived from the value in
    // read_problem_data.
    if (r.store.MNM < 1 || r.store.MNM > MAX_MOLECULES)
        in.fail("the maximum number of molecules must lie between 1 and " + num(MAX_MOLECULES) + ", found " +
                num(r.store.MNM));
    out << "The maximum number of molecules is" << r.store.MNM, out.end();
}

}  // namespace

void read_problem_data(Run& r, const std::string& data_path, const std::string& summary_path) {
    // Declared outside the try so that the sentences collected up to an error can still be reached
    // in the handler.
    Summary out;
    try {
        // Opened inside the try, so a Fatal raised here also leads to a summary being written, one
        // without any sentence.
        RecordReader in(data_path, "problem data file");
        read_records(in, r, out);
    } catch (const Fatal&) {
        // The sentences written before the stop stay in the summary.
        write_file_atomically(summary_path, out.text());
        // Passes on the same exception, so the caller still sees the original message. The derived
        // tables below are then not built, and the run state stays partly filled.
        throw;
    }
    write_file_atomically(summary_path, out.text());

    // Derived tables: the reference list, atoms without vibration, reaction lookup.
    r.store.MMREF = static_cast<int>(6.0f * static_cast<float>(r.store.MNM));
    correct_vibrational_modes(r);
    // Runs for presets as well as for detailed data, so the reaction lookup tables exist with at
    // least one entry whichever way the gas was set.
    build_reaction_tables(r);
}

}  // namespace vorta
