"""The VTK files of vorta-batch --vtk read back with VTK's own readers.

    vtk_files_test.py VORTA_BATCH default|every-demo

default: demonstration 1 (plane flow) against its Tecplot files and its
flow volume, demonstration 3 (axially symmetric), and an unsteady run of
demonstration 1, continued once, with its collections. every-demo: the
files of demonstrations 2, 4 and 5 open and hold every flow cell.
Exit status 77 (skipped) when VTK's Python module is missing.
"""
import math
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

try:
    import vtkmodules.vtkIOXML as vtkxml
except ImportError:
    print("skipped: VTK's Python module is missing (Debian package python3-vtk9; run with /usr/bin/python3)")
    sys.exit(77)

BATCH = os.path.abspath(sys.argv[1])
FAILURES = []
# Samples of the set-up's cell measurement per base cell width.
CELL_SAMPLES = 100


def check(ok, text):
    if not ok:
        FAILURES.append(text)
    return ok


def run(args, cwd):
    p = subprocess.run([BATCH] + args, cwd=cwd, capture_output=True, text=True, timeout=600)
    if p.returncode != 0:
        sys.exit("vorta-batch %s failed (%d):\n%s%s" % (" ".join(args), p.returncode, p.stdout, p.stderr))
    return p.stdout


def flow_cells(out):
    return int(re.search(r"(\d+) flow cells", out).group(1))


def grid_figures(out):
    """Flow cells, total flow volume and base-cell divisions from the set-up texts."""
    cells = flow_cells(out)
    volume = float(re.search(r"The total flow volume is\s+(\S+) cubic metres", out).group(1))
    nx, ny = map(int, re.search(r"(\d+)\s+(\d+)\s+divisions", out).groups())
    return cells, volume, nx, ny


def read(path):
    r = vtkxml.vtkXMLUnstructuredGridReader() if path.endswith(".vtu") else vtkxml.vtkXMLPolyDataReader()
    r.SetFileName(path)
    r.Update()
    return r.GetOutput()


def polygon(data, c):
    ids = data.GetCell(c).GetPointIds()
    return [data.GetPoint(ids.GetId(k))[:2] for k in range(ids.GetNumberOfIds())]


def moments(poly):
    """Area, integral of y dA and centroid of a polygon."""
    a = ym = xm = 0.0
    for k in range(len(poly)):
        (x1, y1), (x2, y2) = poly[k], poly[(k + 1) % len(poly)]
        cr = x1 * y2 - x2 * y1
        a += 0.5 * cr
        ym += cr * (y1 + y2) / 6.0
        xm += cr * (x1 + x2) / 6.0
    return a, ym, (xm / a, ym / a) if a > 0 else (0.0, 0.0)


def array(data, name, cells=True):
    a = (data.GetCellData() if cells else data.GetFieldData()).GetAbstractArray(name)
    check(a is not None, "no array %r" % name)
    return a


def tecplot_zone(path):
    """The names and the first zone's records of a Tecplot point file."""
    lines = open(path).read().splitlines()
    names = re.findall(r'"([^"]+)"', lines[0])
    n = int(re.search(r"I=\s*(\d+)", lines[1]).group(1))
    return names, [list(map(float, l.split())) for l in lines[2:2 + n]]


def surface_length(vtp):
    total = 0.0
    for c in range(vtp.GetNumberOfCells()):
        (x1, y1), (x2, y2) = polygon(vtp, c)
        total += math.hypot(x2 - x1, y2 - y1)
    return total


def check_flow_volume(d, tag, vtu, vtp, volume, nx, ny, axi):
    """The cells' total area (plane) or swept volume (axially symmetric) against the
    total flow volume of the set-up. That volume comes from located samples on a
    lattice of CELL_SAMPLES per base cell width: only samples in the band of
    squares along the surfaces can be misplaced, so the two agree to within that
    band's area (times the largest circumference in axially symmetric flow), and
    to the six digits of the printed figure."""
    b = vtu.GetBounds()
    dx = max((b[1] - b[0]) / nx, (b[3] - b[2]) / ny) / CELL_SAMPLES
    total = 0.0
    for c in range(vtu.GetNumberOfCells()):
        a, ym, _ = moments(polygon(vtu, c))
        check(a > 0, "%s: cell %d has no area" % (tag, c + 1))
        total += 2 * math.pi * ym if axi else a
    tol = surface_length(vtp) * math.sqrt(2) * dx * (2 * math.pi * b[3] if axi else 1.0) + 5e-6 * volume
    check(abs(total - volume) <= tol, "%s: cells' total %.7g against the flow volume %.7g (tolerance %.2g)"
          % (tag, total, volume, tol))


def plane_flow(d):
    out = run(["--demo", "1", "--outputs", "2", "--vtk"], d)
    cells, volume, nx, ny = grid_figures(out)
    vtu, vtp = read(os.path.join(d, "ZARNFF.vtu")), read(os.path.join(d, "ZARNSU.vtp"))
    check(vtu.GetNumberOfCells() == cells, "demo 1: %d cells, %d flow cells" % (vtu.GetNumberOfCells(), cells))
    check_flow_volume(d, "demo 1", vtu, vtp, volume, nx, ny, axi=False)
    check("Plane flow" in array(vtu, "note", cells=False).GetValue(0), "demo 1: the note names no plane flow")

    # The adequate cells in order are the Tecplot file's records: the same
    # values (to its seven digits), the centroid inside the cell's polygon.
    names, rows = tecplot_zone(os.path.join(d, "ZARNFF.TEC"))
    adequate = array(vtu, "adequate")
    written = [c for c in range(vtu.GetNumberOfCells()) if adequate.GetValue(c) == 1]
    check(len(written) == len(rows), "demo 1: %d adequate cells, %d Tecplot records" % (len(written), len(rows)))
    columns = {"ND": "ND [1/m3]", "D": "D [kg/m3]", "U": "U [m/s]", "P": "P [Pa]", "TTR": "TTR [K]",
               "MA": "MA", "MFP": "MFP [m]", "F1": "F1 [%]"}
    base = max((vtu.GetBounds()[1] - vtu.GetBounds()[0]) / nx, (vtu.GetBounds()[3] - vtu.GetBounds()[2]) / ny)
    for c, row in zip(written, rows):
        for tec, name in columns.items():
            v, t = array(vtu, name).GetValue(c), row[names.index(tec)]
            if not check(abs(v - t) <= 1e-6 * abs(t) + 1e-30, "demo 1, cell %d: %s %g, Tecplot %g" % (c + 1, tec, v, t)):
                break
        _, _, (cx, cy) = moments(polygon(vtu, c))
        check(math.hypot(cx - row[0], cy - row[1]) < 0.02 * base,
              "demo 1, cell %d: polygon centroid (%g, %g), Tecplot (%g, %g)" % (c + 1, cx, cy, row[0], row[1]))

    # The surface lines: the cylinder's points (radius 15 mm about the origin)
    # joined in turn; S is the length along them to each element's middle, the
    # pressure that of the Tecplot surface file.
    names, rows = tecplot_zone(os.path.join(d, "ZARNSU.TEC"))
    check(vtp.GetNumberOfCells() == len(rows), "demo 1: %d surface lines, %d elements" % (vtp.GetNumberOfCells(), len(rows)))
    along = 0.0
    for c in range(vtp.GetNumberOfCells()):
        line = polygon(vtp, c)
        for x, y in line:
            check(abs(math.hypot(x, y) - 0.015) < 1e-8, "demo 1: surface point (%g, %g) off the cylinder" % (x, y))
        if c > 0:
            check(line[0] == polygon(vtp, c - 1)[1], "demo 1: surface line %d does not start where %d ends" % (c + 1, c))
        half = 0.5 * math.hypot(line[1][0] - line[0][0], line[1][1] - line[0][1])
        check(abs(array(vtp, "S [m]").GetValue(c) - (along + half)) < 1e-6,
              "demo 1, element %d: S %g, along the lines %g" % (c + 1, array(vtp, "S [m]").GetValue(c), along + half))
        along += 2 * half
        pr = rows[c][names.index("PR")]
        check(abs(array(vtp, "PR [Pa]").GetValue(c) - pr) <= 1e-6 * abs(pr) + 1e-30, "demo 1, element %d: PR" % (c + 1))


def axially_symmetric_flow(d):
    out = run(["--demo", "3", "--outputs", "1", "--vtk"], d)
    cells, volume, nx, ny = grid_figures(out)
    vtu, vtp = read(os.path.join(d, "ZARNFF.vtu")), read(os.path.join(d, "ZARNSU.vtp"))
    check(vtu.GetNumberOfCells() == cells, "demo 3: %d cells, %d flow cells" % (vtu.GetNumberOfCells(), cells))
    check("meridian plane" in array(vtu, "note", cells=False).GetValue(0), "demo 3: no note of the meridian plane")
    check_flow_volume(d, "demo 3", vtu, vtp, volume, nx, ny, axi=True)


def unsteady_run(d):
    # Demonstration 1's problem data with unsteady sampling (its sampling lines
    # as the data file holds them for an unsteady flow: the averaging fraction
    # after the choice, no provisional number of steady outputs).
    run(["--demo", "1", "--setup-only"], d)
    lines = open(os.path.join(d, "ZARND.DAT")).read().split("\n")
    check(lines[32].strip() == "1", "demo 1's data file: line 33 is not the steady sampling choice")
    lines[32:36] = ["0", "0.5", lines[33], lines[34]]
    data = os.path.join(d, "unsteady.DAT")
    open(data, "w").write("\n".join(lines))
    for f in os.listdir(d):
        if f.startswith("ZARN"):
            os.remove(os.path.join(d, f))
    cells = flow_cells(run(["--data", data, "--outputs", "2", "--vtk"], d))
    check("unsteady flow" in open(os.path.join(d, "ZARND.TXT")).read(), "the data file is not for an unsteady flow")
    run(["--continue", "--outputs", "1", "--vtk"], d)

    # Each collection lists the three outputs in order, at the flow times the files hold.
    for pvd, first in (("ZARNFF.pvd", "AF"), ("ZARNSU.pvd", "AS")):
        sets = ET.parse(os.path.join(d, pvd)).getroot().find("Collection").findall("DataSet")
        files = [s.get("file") for s in sets]
        check(files == [first + "%04d" % n + (".vtu" if first == "AF" else ".vtp") for n in (1, 2, 3)],
              "%s lists %s" % (pvd, files))
        times = [float(s.get("timestep")) for s in sets]
        check(times == sorted(times) and len(set(times)) == len(times), "%s: times %s" % (pvd, times))
        for s, t in zip(sets, times):
            data = read(os.path.join(d, s.get("file")))
            check(abs(array(data, "TimeValue", cells=False).GetValue(0) - t) <= 1e-6 * t,
                  "%s: time of %s" % (pvd, s.get("file")))
            if first == "AF":
                check(data.GetNumberOfCells() == cells, "%s: %d cells" % (s.get("file"), data.GetNumberOfCells()))


def every_demo(d):
    for k in (2, 4, 5):
        sub = os.path.join(d, str(k))
        os.mkdir(sub)
        cells = flow_cells(run(["--demo", str(k), "--outputs", "1", "--vtk"], sub))
        vtu = read(os.path.join(sub, "ZARNFF.vtu"))
        check(vtu.GetNumberOfCells() == cells, "demo %d: %d cells, %d flow cells" % (k, vtu.GetNumberOfCells(), cells))
        check(vtu.GetCellData().GetNumberOfArrays() > 15, "demo %d: cell data missing" % k)
        if os.path.exists(os.path.join(sub, "ZARNSU.vtp")):
            check(read(os.path.join(sub, "ZARNSU.vtp")).GetNumberOfLines() > 0, "demo %d: no surface lines" % k)


cases = {"default": [plane_flow, axially_symmetric_flow, unsteady_run], "every-demo": [every_demo]}[sys.argv[2]]
for case in cases:
    with tempfile.TemporaryDirectory() as d:
        case(d)
for f in FAILURES[:20]:
    print("FAILED:", f)
print("%d failures" % len(FAILURES))
sys.exit(1 if FAILURES else 0)
