// The surface display: the distribution of a sampled surface property along
// the chosen surface, in the display units, with its scales.
#pragma once

#include <array>
#include <vector>

#include "core/run.hpp"
#include "ui/displays.hpp"

namespace vorta::ui {

// The rows of VARS plotted for the surface property ISPROP (species ISSPEC,
// heat transfer components IHCOMP); unused entries are -1.
std::array<int, 3> surface_rows(int ISPROP, int ISSPEC, int IHCOMP);

// The sampled properties of one surface in the display units: rows 0..NSPEC+9
// of VARS for each of its elements, converted. Rows are the first index.
struct SurfaceValues {
    int points = 0;
    int rows = 0;
    std::vector<float> v;  // (rows, points), row fastest
    float& at(int row, int j) { return v[static_cast<std::size_t>(row + rows * (j - 1))]; }
    float at(int row, int j) const { return v[static_cast<std::size_t>(row + rows * (j - 1))]; }
};
// Copies and converts the surface s; the surface length for the
// non-dimensional distance is measured on the unconverted distances.
void surface_values(const Run& r, int s, int IDUNITS, SurfaceValues& out);
// The plotted length of the surface from the converted distances of its elements.
float plotted_length(const SurfaceValues& sv);

}  // namespace vorta::ui
