// Restart files: the whole state of a run in three files, "ZARNP.RES" (the
// sizes of the arrays), "ZARNM.RES" (the molecule store) and "ZARNV.RES"
// (everything else), written at the end of the set-up of a new run and after
// every output, and read to continue a run.
//
// Each file is one record in a frame that names the set it belongs to: a
// magic text, the byte order, the format version, the kind of file, the serial
// number of the set, the length and a checksum of the record, and the state of
// the random number generator. A set is written under temporary names, each
// file synced to the disk, and put in place file by file so that the previous
// set stays as NAME.prev until its file is replaced: a run stopped at any
// instant, even in the middle of writing, leaves a complete set (the new one or
// the one before it), and the reader takes the newest complete set.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/run.hpp"

namespace vorta {

// Writes the restart files of the present state as the next set, in
// directory `dir` (the working directory when empty).
void write_restart(Run& r, const std::string& dir = "");

// What a continued run was restored from.
struct RestartSet {
    long long serial = 0;  // serial number of the set
    bool previous = false; // true when the newest set was incomplete and the one before it was read
};

// Restores the whole run state from the newest complete set of restart files
// in directory `dir` (the working directory when empty), or the newest before
// set `older_than` when that is above 0. Throws Fatal naming the file and what
// is wrong when no complete, sound set exists; nothing on disk is changed.
RestartSet read_restart(Run& r, const std::string& dir = "", long long older_than = 0);

// The frame that goes before a record in its restart file: kind 1 (sizes),
// 2 (molecules) or 3 (everything else), the set's serial number, the record's
// length and checksum, the generator's state and the reaction count.
using RestartFrame = std::array<unsigned char, 64>;
RestartFrame restart_frame(int kind, long long serial, const std::vector<unsigned char>& record, double generator,
                           double reactions);

// The three file names and the suffix of the previous set's files.
inline const char* const RESTART_FILES[3] = {"ZARNP.RES", "ZARNM.RES", "ZARNV.RES"};
inline constexpr const char* PREVIOUS_SUFFIX = ".prev";

}  // namespace vorta
