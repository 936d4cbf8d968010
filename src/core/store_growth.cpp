// Growth of the molecule store through the scratch files EXTMOLS.SCR and
// EXTMOLI.SCR, so that the old and the new arrays are never held at once.
#include "core/store.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/files.hpp"

namespace vorta {

namespace {

constexpr const char* MOL_FILE = "EXTMOLS.SCR";  // one record per molecule slot
constexpr const char* REF_FILE = "EXTMOLI.SCR";  // one record per slot of MREF

// Sequential binary records: every record is framed by its byte length as a
// 32-bit integer before and after the payload, so that a short or garbled file
// is recognised on reading. A failure names the file and the system's reason.
class RecordWriter {
public:
    explicit RecordWriter(const char* name) : name_(name), f_(std::fopen(name, "wb")) {
        if (!f_) throw Fatal(std::string("PROGRAM COULD NOT OPEN ") + name + " FOR WRITING: " + system_reason(errno));
    }
    ~RecordWriter() {
        if (f_) std::fclose(f_);
    }
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    void record(const unsigned char* p, std::uint32_t n, long item) {
        if (std::fwrite(&n, 4, 1, f_) != 1 || (n > 0 && std::fwrite(p, n, 1, f_) != 1) ||
            std::fwrite(&n, 4, 1, f_) != 1)
            fail(item);
    }
    void close(long items) {
        int rc = std::fclose(f_);
        f_ = nullptr;
        if (rc != 0) fail(items);
    }

private:
    [[noreturn]] void fail(long item) {
        throw Fatal(std::string("PROGRAM COULD NOT WRITE ") + name_ + " (record " + std::to_string(item) +
                    "): " + system_reason(errno));
    }
    const char* name_;
    std::FILE* f_;
};

class RecordReader {
public:
    explicit RecordReader(const char* name) : name_(name), f_(std::fopen(name, "rb")) {
        if (!f_) throw Fatal(std::string("PROGRAM COULD NOT OPEN ") + name + " FOR READING: " + system_reason(errno));
    }
    ~RecordReader() {
        if (f_) std::fclose(f_);
    }
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    // Reads one record of exactly n bytes into p.
    void record(unsigned char* p, std::uint32_t n, long item) {
        std::uint32_t head = 0, tail = 0;
        if (std::fread(&head, 4, 1, f_) != 1 || head != n || (n > 0 && std::fread(p, n, 1, f_) != 1) ||
            std::fread(&tail, 4, 1, f_) != 1 || tail != n)
            throw Fatal(std::string("PROGRAM COULD NOT READ ") + name_ + ": record " + std::to_string(item) +
                        " is missing or is not a record of " + std::to_string(n) + " bytes");
    }
    // The file must end after the last record.
    void finish(long items) {
        if (std::fgetc(f_) != EOF)
            throw Fatal(std::string("PROGRAM COULD NOT READ ") + name_ + ": more than " + std::to_string(items) +
                        " records");
    }

private:
    const char* name_;
    std::FILE* f_;
};

// One molecule record: every row of every per-molecule table, in list order.
struct MoleculeRecord {
    int nvib;  // vibrational modes stored
    std::uint32_t bytes(const Store& s) const {
        std::uint32_t n = 0;
        for_each_molecule_table(s, nvib, [&](const auto& t, int rows) {
            n += static_cast<std::uint32_t>(rows) * static_cast<std::uint32_t>(sizeof(*t.data()));
        });
        return n;
    }
};

// The record of molecule slot n, and back.
void pack(const Store& s, const MoleculeRecord& rec, int n, unsigned char* p) {
    for_each_molecule_table(s, rec.nvib, [&](const auto& t, int rows) {
        for (int k = 1; k <= rows; ++k) {
            const auto& v = molecule_entry(t, k, n);
            std::memcpy(p, &v, sizeof(v));
            p += sizeof(v);
        }
    });
}
void unpack(Store& s, const MoleculeRecord& rec, int n, const unsigned char* p) {
    for_each_molecule_table(s, rec.nvib, [&](auto& t, int rows) {
        for (int k = 1; k <= rows; ++k) {
            auto& v = molecule_entry(t, k, n);
            std::memcpy(&v, p, sizeof(v));
            p += sizeof(v);
        }
    });
}

// Parks every molecule slot 1..MNM and every list slot 1..MMREF in the scratch files.
void write_scratch(const Store& s, const MoleculeRecord& rec) {
    std::vector<unsigned char> buf(rec.bytes(s));
    {
        RecordWriter w(MOL_FILE);
        for (int n = 1; n <= s.MNM; ++n) {
            pack(s, rec, n, buf.data());
            w.record(buf.data(), rec.bytes(s), n);
        }
        w.close(s.MNM);
    }
    RecordWriter w(REF_FILE);
    for (int k = 1; k <= s.MMREF; ++k) w.record(reinterpret_cast<const unsigned char*>(&s.MREF(k)), 4, k);
    w.close(s.MMREF);
}

// Reads the scratch files back into slots 1..mnm and 1..mmref of the (zeroed) arrays.
void read_scratch(Store& s, const MoleculeRecord& rec, int mnm, int mmref) {
    std::vector<unsigned char> buf(rec.bytes(s));
    {
        RecordReader rd(MOL_FILE);
        for (int n = 1; n <= mnm; ++n) {
            rd.record(buf.data(), rec.bytes(s), n);
            unpack(s, rec, n, buf.data());
        }
        rd.finish(mnm);
    }
    RecordReader rd(REF_FILE);
    for (int k = 1; k <= mmref; ++k) rd.record(reinterpret_cast<unsigned char*>(&s.MREF(k)), 4, k);
    rd.finish(mmref);
}

// Reads the scratch files back and compares them with the store, so that the
// arrays are released only when the files are known to hold every slot.
void verify_scratch(const Store& s, const MoleculeRecord& rec) {
    std::vector<unsigned char> buf(rec.bytes(s)), mem(rec.bytes(s));
    {
        RecordReader rd(MOL_FILE);
        for (int n = 1; n <= s.MNM; ++n) {
            rd.record(buf.data(), rec.bytes(s), n);
            pack(s, rec, n, mem.data());
            if (buf != mem)
                throw Fatal(std::string("PROGRAM COULD NOT READ ") + MOL_FILE + ": record " + std::to_string(n) +
                            " differs from the molecule written");
        }
        rd.finish(s.MNM);
    }
    RecordReader rd(REF_FILE);
    for (int k = 1; k <= s.MMREF; ++k) {
        int v = 0;
        rd.record(reinterpret_cast<unsigned char*>(&v), 4, k);
        if (v != s.MREF(k))
            throw Fatal(std::string("PROGRAM COULD NOT READ ") + REF_FILE + ": record " + std::to_string(k) +
                        " differs from the list slot written");
    }
    rd.finish(s.MMREF);
}

// Allocates the molecule arrays at capacity mnm (MREF at mmref), all zero.
void allocate_store(Store& s, const MoleculeRecord& rec, int mnm, int mmref) {
    for_each_molecule_table(s, rec.nvib, [&](auto& t, int rows) { size_molecule_table(t, rows, mnm); });
    s.MREF.resize(mmref);
}

void release_store(Store& s, const MoleculeRecord& rec) {
    for_each_molecule_table(s, rec.nvib, [](auto& t, int) { t.clear(); });
    s.MREF.clear();
}

}  // namespace

void extend_mnm(Run& r, float F) {
    Store& s = r.store;

    // New capacities: INT(MNM*F) molecules (at least one more than now, so that
    // a small store still grows) and six list slots per molecule.
    double want = static_cast<double>(static_cast<float>(s.MNM) * F);
    if (!(F > 1.0f) || !(want < std::numeric_limits<int>::max() / 6.0))
        throw Fatal("PROGRAM COULD NOT ALLOCATE SPACE FOR EXTEND_MNM (growth factor " + std::to_string(F) +
                    " for " + std::to_string(s.MNM) + " molecules)");
    int mnm_new = std::max(static_cast<int>(want), s.MNM + 1);
    int mmref_new = std::max(static_cast<int>(static_cast<float>(mnm_new) * 6.0f), s.MMREF);
    MoleculeRecord rec{s.MVIB.empty() ? 0 : s.MVIB.extent(0)};

    // Park the whole store in the scratch files and check them. A failure here
    // leaves the store untouched in memory.
    try {
        write_scratch(s, rec);
        verify_scratch(s, rec);
    } catch (const Fatal&) {
        std::remove(MOL_FILE);
        std::remove(REF_FILE);
        throw;
    }

    // Release the old arrays, then allocate the new ones, so that the old and the
    // new store are never held at once. Should the new size not be obtainable,
    // the old size is allocated again and refilled from the scratch files, so
    // that no molecule is lost before the program stops.
    int mnm_old = s.MNM, mmref_old = s.MMREF;
    release_store(s, rec);
    bool grown = true;
    try {
        allocate_store(s, rec, mnm_new, mmref_new);
    } catch (const std::bad_alloc&) {
        release_store(s, rec);
        grown = false;
        try {
            allocate_store(s, rec, mnm_old, mmref_old);
        } catch (const std::bad_alloc&) {
            // Memory is exhausted: the molecules stay in the scratch files.
            throw Fatal("PROGRAM COULD NOT ALLOCATE SPACE FOR EXTEND_MNM");
        }
    }

    // Read the parked contents back into their old indices; the new slots stay zero.
    // The scratch files are removed only when every record has come back.
    read_scratch(s, rec, mnm_old, mmref_old);
    std::remove(MOL_FILE);
    std::remove(REF_FILE);
    if (!grown) throw Fatal("PROGRAM COULD NOT ALLOCATE SPACE FOR EXTEND_MNM");
    s.MNM = mnm_new;
    s.MMREF = mmref_new;
}

}  // namespace vorta
