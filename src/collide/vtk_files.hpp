// The results as VTK XML files beside the plot files, for ParaView and other
// VTK-based tools: the flowfield as an unstructured grid of the flow cells'
// polygons (ZARNFF.vtu), the surfaces as lines of their elements (ZARNSU.vtp);
// with unsteady sampling numbered files (AF####.vtu, AS####.vtp) and the
// collections ZARNFF.pvd and ZARNSU.pvd over all outputs so far.
#pragma once

#include "core/run.hpp"

namespace vorta {

// Writes the VTK files of the present output (NOUT), each through a temporary
// file renamed over the old one; VAR, VARS and IC hold the output's results.
// Throws Fatal naming the file when one cannot be written.
void write_vtk_files(const Run& r);

}  // namespace vorta
