// VTK XML files of the results: ASCII, so that they can be read and checked
// by eye; values in SI units, each array named as in the plot files with its unit.
#include "collide/vtk_files.hpp"

#include <charconv>
#include <fstream>
#include <ostream>
#include <sstream>
#include <vector>

#include "core/files.hpp"
#include "core/format.hpp"
#include "grid/cell_outlines.hpp"

namespace vorta {

namespace {

// Numbers as the shortest text that reads back as the same value, so that the
// cell values equal the plot files' and the corners keep their lattice.
void put(std::ostream& out, double x) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, x);
    out << ' ';
    out.write(buf, res.ptr - buf);
}
void put(std::ostream& out, long long x) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, x);
    out << ' ';
    out.write(buf, res.ptr - buf);
}
void put(std::ostream& out, float x) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, x);
    out << ' ';
    out.write(buf, res.ptr - buf);
}

// One data array of `count` tuples; value(k) for k = 0 .. count * components - 1,
// eight values to a line.
template <class Value>
void data_array(std::ostream& out, const char* type, const std::string& name, long count, int components,
                Value value) {
    out << "        <DataArray type=\"" << type << "\"";
    if (!name.empty()) out << " Name=\"" << name << "\"";
    if (components > 1) out << " NumberOfComponents=\"" << components << "\"";
    out << " format=\"ascii\">\n";
    const long n = count * components;
    for (long k = 0; k < n; ++k) {
        if (k % 8 == 0) out << "         ";
        put(out, value(k));
        if (k % 8 == 7 || k + 1 == n) out << '\n';
    }
    out << "        </DataArray>\n";
}

// The field data of a file: the flow time (which ParaView shows as the data
// set's time) and a note on what the coordinates are.
void field_data(std::ostream& out, const Run& r) {
    const std::string note = r.prob.IAXI == 1
                                 ? "Axially symmetric flow: the meridian plane, x along the axis and y the "
                                   "radius [m]; every cell stands for the ring it sweeps about the axis."
                                 : "Plane flow: x and y [m]; the cells are one metre deep.";
    out << "    <FieldData>\n"
           "      <DataArray type=\"Float64\" Name=\"TimeValue\" NumberOfTuples=\"1\" format=\"ascii\">";
    put(out, r.clock.TFLOW);
    out << " </DataArray>\n"
           "      <DataArray type=\"String\" Name=\"note\" NumberOfTuples=\"1\" format=\"ascii\">\n        ";
    for (char c : note) out << static_cast<int>(static_cast<unsigned char>(c)) << ' ';
    out << "0\n      </DataArray>\n    </FieldData>\n";
}

void file_head(std::ostream& out, const char* type, const Run& r) {
    out << "<?xml version=\"1.0\"?>\n<!-- VORTA results at flow time " << fmt::free(r.clock.TFLOW) << " s, output "
        << r.clock.NOUT << (r.prob.IAXI == 1 ? "; axially symmetric flow: the meridian plane" : "")
        << " -->\n<VTKFile type=\"" << type
        << "\" version=\"1.0\" byte_order=\"LittleEndian\" header_type=\"UInt64\">\n  <" << type << ">\n";
    field_data(out, r);
}

// Name and unit of each flow property written, by its row of VAR.
struct Column {
    int row;
    const char* name;
};
constexpr Column FLOW_COLUMNS[] = {
    {V_ND, "ND [1/m3]"},  {V_D, "D [kg/m3]"},   {V_U, "U [m/s]"},     {V_V, "V [m/s]"},     {V_P, "P [Pa]"},
    {V_TTR, "TTR [K]"},   {V_TRT, "TRT [K]"},   {V_TVB, "TVB [K]"},   {V_TOV, "TOV [K]"},   {V_MA, "MA"},
    {V_MC, "MC"},         {V_MCT, "MCT [s]"},   {V_MFP, "MFP [m]"},   {V_SOF, "SOF"},       {V_SPEED, "speed [m/s]"},
    {V_ANGLE, "angle [deg]"}, {V_SAMPLES, "samples"},
};
constexpr Column SURFACE_COLUMNS[] = {
    {VS_S, "S [m]"},     {VS_NF, "NF [1/m2/s]"}, {VS_PR, "PR [Pa]"}, {VS_SSP, "SSP [Pa]"}, {VS_SSC, "SSC [Pa]"},
    {VS_EI, "EI [W/m2]"}, {VS_ER, "ER [W/m2]"},  {VS_ET, "ET [W/m2]"}, {VS_TS, "TS [K]"},   {VS_HITS, "hits"},
};

// The flowfield: every flow cell as its polygon, with its properties.
void flowfield_vtu(const Run& r, const CellOutlines& o, std::ostream& out) {
    const int ncell = r.grid.NCELL;
    const auto& VAR = r.results.VAR;
    const long npts = static_cast<long>(o.x.size());
    file_head(out, "UnstructuredGrid", r);
    out << "    <Piece NumberOfPoints=\"" << npts << "\" NumberOfCells=\"" << ncell << "\">\n      <Points>\n";
    data_array(out, "Float64", "", npts, 3, [&](long k) {
        const auto p = static_cast<std::size_t>(k / 3);
        return k % 3 == 0 ? o.x[p] : k % 3 == 1 ? o.y[p] : 0.0;
    });
    out << "      </Points>\n      <Cells>\n";
    data_array(out, "Int64", "connectivity", static_cast<long>(o.corners.size()), 1,
               [&](long k) { return static_cast<long long>(o.corners[static_cast<std::size_t>(k)]); });
    data_array(out, "Int64", "offsets", ncell, 1,
               [&](long k) { return static_cast<long long>(o.end[static_cast<std::size_t>(k) + 1]); });
    constexpr long long VTK_POLYGON = 7;
    data_array(out, "UInt8", "types", ncell, 1, [&](long) { return VTK_POLYGON; });
    out << "      </Cells>\n      <CellData Scalars=\"P [Pa]\" Vectors=\"velocity [m/s]\">\n";
    auto cell = [](long k) { return static_cast<int>(k) + 1; };
    for (const Column& c : FLOW_COLUMNS)
        data_array(out, "Float32", c.name, ncell, 1, [&](long k) { return VAR(c.row, cell(k)); });
    for (int L = 1; L <= r.gas.NSPEC; ++L)
        data_array(out, "Float32", "F" + std::to_string(L) + " [%]", ncell, 1,
                   [&](long k) { return VAR(V_ANGLE + L, cell(k)); });
    data_array(out, "Float32", "velocity [m/s]", ncell, 3, [&](long k) {
        const int C = cell(k / 3);
        return k % 3 == 0 ? VAR(V_U, C) : k % 3 == 1 ? VAR(V_V, C) : 0.0f;
    });
    data_array(out, "UInt8", "adequate", ncell, 1, [&](long k) { return static_cast<long long>(r.results.IC(cell(k))); });
    out << "      </CellData>\n    </Piece>\n  </UnstructuredGrid>\n</VTKFile>\n";
}

// The surfaces: every element as a line between its points, with its properties.
void surfaces_vtp(const Run& r, std::ostream& out) {
    const Geometry& g = r.geom;
    const auto& VARS = r.results.VARS;
    // Surface and element number of each element in turn.
    std::vector<std::pair<int, int>> el;
    for (int s = 1; s <= r.prob.NSURF; ++s)
        for (int j = 1; j <= g.ISSEL(ELEMENTS, s); ++j) el.push_back({s, j});
    const long nel = static_cast<long>(el.size()), npts = g.NPTOT;
    auto element = [&](long k) { return g.ISSEL(ELEMENTS_BEFORE, el[static_cast<std::size_t>(k)].first) +
                                        el[static_cast<std::size_t>(k)].second; };
    file_head(out, "PolyData", r);
    out << "    <Piece NumberOfPoints=\"" << npts << "\" NumberOfVerts=\"0\" NumberOfLines=\"" << nel
        << "\" NumberOfStrips=\"0\" NumberOfPolys=\"0\">\n      <Points>\n";
    data_array(out, "Float64", "", npts, 3, [&](long k) {
        const int p = static_cast<int>(k / 3) + 1;
        return k % 3 == 0 ? g.XPT(p) : k % 3 == 1 ? g.YPT(p) : 0.0f;
    });
    out << "      </Points>\n      <Lines>\n";
    data_array(out, "Int64", "connectivity", 2 * nel, 1, [&](long k) {
        return static_cast<long long>(g.ISEL(k % 2 == 0 ? START_POINT : END_POINT, element(k / 2)) - 1);
    });
    data_array(out, "Int64", "offsets", nel, 1, [&](long k) { return 2LL * (k + 1); });
    out << "      </Lines>\n      <CellData Scalars=\"PR [Pa]\">\n";
    auto var = [&](int row, long k) {
        const auto& e = el[static_cast<std::size_t>(k)];
        return VARS(row, e.first, e.second);
    };
    data_array(out, "Int32", "surface", nel, 1,
               [&](long k) { return static_cast<long long>(el[static_cast<std::size_t>(k)].first); });
    for (const Column& c : SURFACE_COLUMNS)
        data_array(out, "Float32", c.name, nel, 1, [&](long k) { return var(c.row, k); });
    for (int L = 1; L <= r.gas.NSPEC; ++L)
        data_array(out, "Float32", "hits F" + std::to_string(L) + " [%]", nel, 1,
                   [&](long k) { return var(VS_TS + L, k); });
    out << "      </CellData>\n    </Piece>\n  </PolyData>\n</VTKFile>\n";
}

// The data set lines of a collection file written before whose output number
// (the four digits of the file name) is below `before`; none when the file is
// missing or was written by something else.
std::string earlier_entries(const std::string& path, int before) {
    std::ifstream in(path);
    std::string line, kept;
    while (std::getline(in, line)) {
        const std::size_t f = line.find("file=\"");
        if (line.find("<DataSet ") == std::string::npos || f == std::string::npos || line.size() < f + 12) continue;
        int n = 0;
        const char* digits = line.data() + f + 8;
        const auto res = std::from_chars(digits, digits + 4, n);
        if (res.ptr == digits + 4 && n >= 1 && n < before) kept += line + '\n';
    }
    return kept;
}

// The collection of the numbered files so far, this output's last.
void collection(const std::string& path, const std::string& file, const Run& r) {
    std::string entries = earlier_entries(path, r.clock.NOUT);
    entries += "    <DataSet timestep=\"" + fmt::free(r.clock.TFLOW) + "\" part=\"0\" file=\"" + file + "\"/>\n";
    write_file_atomically(path, "<?xml version=\"1.0\"?>\n<VTKFile type=\"Collection\" version=\"1.0\">\n"
                                "  <Collection>\n" + entries + "  </Collection>\n</VTKFile>\n");
}

}  // namespace

void write_vtk_files(const Run& r) {
    const bool steady = r.prob.ISTEADY == 1;
    const std::string n = fmt::four_digits(r.clock.NOUT);
    const std::string su = steady ? "ZARNSU.vtp" : "AS" + n + ".vtp";
    const std::string ff = steady ? "ZARNFF.vtu" : "AF" + n + ".vtu";
    if (r.prob.NSURF >= 1) {
        write_file_atomically(su, [&](std::ostream& out) { surfaces_vtp(r, out); });
        if (!steady) collection("ZARNSU.pvd", su, r);
    }
    const CellOutlines o = cell_outlines(r);
    write_file_atomically(ff, [&](std::ostream& out) { flowfield_vtu(r, o, out); });
    if (!steady) collection("ZARNFF.pvd", ff, r);
}

}  // namespace vorta
