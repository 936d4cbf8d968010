// Outlines of the flow cells: every flow cell as the polygon that the cell
// location gives it, for plot files that show the cells as they are.
#pragma once

#include <vector>

#include "core/run.hpp"

namespace vorta {

// The flow cells as polygons over one set of points. The polygon of flow cell
// C (1..NCELL) is the points corners[end[C-1]] .. corners[end[C]-1], anticlockwise
// (end[0] = 0). A cell whose region is in several pieces (or has a hole) is one
// polygon whose pieces are joined by seams: edges run there and back between
// two corners, so that they enclose no area.
struct CellOutlines {
    std::vector<double> x, y;   // points [m]; y is the radius in axially symmetric flow
    std::vector<int> corners;   // point numbers (from 0) of the polygons in turn
    std::vector<int> end;       // (0..NCELL) one past the last corner of each polygon
    int seamed = 0;             // cells in several pieces or with holes
};

// Outlines of all flow cells. Each base cell that surface regions overlap is
// cut along the lines that bound its cells (element lines and their parallels
// at the layer depths, side lines of strips and wedges, the arcs of the wedges
// as chords, the lines where two regions meet at equal depth) into convex
// pieces; the location rule names the cell of each piece at its centroid, and
// the pieces of each cell are merged into its outline. The cells therefore
// tile the flow region without gaps or overlaps; an outline follows the cell
// the location rule gives to within GTOL, and along a wedge's arcs to within
// the sagitta of chords of WEDGE_CHORD_ANGLE, placed so that each layer keeps
// its area.
CellOutlines cell_outlines(const Run& r);

// Area [m2] of the polygon of flow cell C (1..NCELL).
double outline_area(const CellOutlines& o, int C);

}  // namespace vorta
