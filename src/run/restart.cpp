#include "run/restart.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/constants.hpp"
#include "core/errors.hpp"
#include "core/files.hpp"
#include "core/format.hpp"
#include "core/store.hpp"
#include "grid/find_cell.hpp"

namespace vorta {

namespace {

// ---- The frame of a restart file ----------------------------------------

constexpr char MAGIC[8] = {'V', 'O', 'R', 'T', 'A', 'R', 'S', 'T'};
constexpr std::uint32_t ORDER_MARK = 0x01020304u;  // reads 0x04030201 on a machine of the other byte order
// Format 2 differs from format 1 only in the checksum: word-wise, where format
// 1 took the record byte by byte. Both are read; format 2 is written.
constexpr std::uint32_t FORMAT_VERSION = 2;
constexpr std::uint32_t BYTEWISE_FORMAT = 1;
constexpr std::int32_t CHECK_INTEGER = 20070815;  // the last item of the main record
constexpr int SIZE_ITEMS = 32;                      // items of the record of sizes

// The frame before each record.
struct Frame {
    char magic[8];
    std::uint32_t byte_order;
    std::uint32_t version;
    std::uint32_t kind;      // 1 sizes, 2 molecules, 3 everything else
    std::uint32_t reserved;
    std::uint64_t serial;    // serial number of the set
    std::uint64_t length;    // bytes of the record
    std::uint64_t checksum;  // of the record, word-wise (format 2) or byte-wise (format 1)
    double generator;        // state of the random number generator
    double reactions;        // reactions since the start
};
static_assert(sizeof(Frame) == sizeof(RestartFrame), "the frame is 64 bytes without padding");

constexpr std::uint64_t FNV_BASIS = 14695981039346656037ull, FNV_PRIME = 1099511628211ull;

// The checksum of format 2: FNV-1a over 8-byte words, the words dealt in turn
// to four independent sums (so that four multiplications run at once), the
// bytes after the last whole group of four words into the first sum, and the
// four sums folded into one. Each step is invertible, so any single damaged
// byte changes the result; it takes about a thirtieth of the time of format
// 1's FNV-1a byte by byte, which counts with a set of some 20 MB written at
// every output. A record written or read in pieces is summed piece by piece:
// every piece but the last holds whole groups.
class RecordChecksum {
public:
    static constexpr std::size_t GROUP = 32;  // bytes of a group of four words
    // A piece of whole groups.
    void add(const unsigned char* p, std::size_t n) {
        for (std::size_t k = 0; k + GROUP <= n; k += GROUP)
            for (int lane = 0; lane < 4; ++lane) {
                std::uint64_t w;
                std::memcpy(&w, p + k + 8 * lane, 8);
                h_[lane] = (h_[lane] ^ w) * FNV_PRIME;
            }
    }
    // The last piece, and the checksum of the whole record.
    std::uint64_t finish(const unsigned char* p, std::size_t n) {
        const std::size_t whole = n / GROUP * GROUP;
        add(p, whole);
        for (std::size_t k = whole; k < n; ++k) h_[0] = (h_[0] ^ p[k]) * FNV_PRIME;
        std::uint64_t all = h_[0];
        for (int lane = 1; lane < 4; ++lane) all = (all ^ h_[lane]) * FNV_PRIME;
        return all;
    }

private:
    std::uint64_t h_[4] = {FNV_BASIS, FNV_BASIS, FNV_BASIS, FNV_BASIS};
};

// ---- The sizes from which every array is allocated ----------------------

struct Sizes {
    std::int32_t v[SIZE_ITEMS + 1] = {};  // items 1..32
    int& operator[](int k) { return v[k]; }
    int operator[](int k) const { return v[k]; }
};

// Item numbers of the record of sizes.
enum SizeItem : int {
    Z_NSURF = 1, Z_MXPTS, Z_MXLAY, Z_NSPEC, Z_NPTOT, Z_NSEL, Z_NVG, Z_NENT, Z_NDIVX, Z_NDIVY, Z_NSGRP, Z_NIGS,
    Z_NGCELL, Z_NISFE, Z_NCELL, Z_NLOOP, Z_NBOUND, Z_MNM, Z_NVEL, Z_NIND, Z_MMREF, Z_IPS, Z_ISCH, Z_NSBC, Z_MXIASS,
    Z_MBUF, Z_IRWF, Z_ISTEADY, Z_MAXVIB, Z_NREAC1, Z_NTBT1, Z_MAXEL
};

Sizes sizes_of(const Run& r) {
    Sizes z;
    const Problem& p = r.prob;
    const Geometry& g = r.geom;
    const Grid& G = r.grid;
    const Store& s = r.store;
    z[Z_NSURF] = p.NSURF, z[Z_MXPTS] = p.MXPTS, z[Z_MXLAY] = p.MXLAY, z[Z_NSPEC] = r.gas.NSPEC;
    z[Z_NPTOT] = g.NPTOT, z[Z_NSEL] = g.NSEL, z[Z_NVG] = g.NVG, z[Z_NENT] = g.NENT;
    z[Z_NDIVX] = p.NDIVX, z[Z_NDIVY] = p.NDIVY, z[Z_NSGRP] = g.NSGRP, z[Z_NIGS] = G.NIGS;
    z[Z_NGCELL] = G.NGCELL, z[Z_NISFE] = static_cast<int>(G.ISFE.size()), z[Z_NCELL] = G.NCELL;
    z[Z_NLOOP] = G.NLOOP, z[Z_NBOUND] = G.NBOUND, z[Z_MNM] = s.MNM, z[Z_NVEL] = s.NVEL, z[Z_NIND] = s.NIND;
    z[Z_MMREF] = s.MMREF, z[Z_IPS] = s.IPS.extent(1), z[Z_ISCH] = s.ISCH.extent(1), z[Z_NSBC] = G.NSBC;
    z[Z_MXIASS] = G.MXIASS, z[Z_MBUF] = s.MBUF, z[Z_IRWF] = p.IRWF, z[Z_ISTEADY] = p.ISTEADY;
    z[Z_MAXVIB] = r.gas.MAXVIB, z[Z_NREAC1] = std::max(1, r.gas.NREAC), z[Z_NTBT1] = std::max(1, r.gas.NTBT);
    z[Z_MAXEL] = r.results.VARS.extent(2);
    return z;
}

// ---- Writing a restart file --------------------------------------------

std::string reason(int err) { return std::strerror(err); }

// Opens a file, retrying a failure that may pass (a file held for a moment by
// another program) for a short bounded time.
int open_retrying(const std::string& path, int flags, mode_t mode = 0644) {
    int fd = -1;
    for (int attempt = 0; attempt < RESTART_OPEN_ATTEMPTS; ++attempt) {
        fd = ::open(path.c_str(), flags, mode);
        if (fd >= 0 || errno == ENOENT || errno == ENOTDIR || errno == EISDIR) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(RESTART_OPEN_PAUSE_MS));
    }
    return fd;
}

// A restart file written under its temporary name as its record is encoded:
// the record goes through a buffer of whole checksum groups to the file (the
// whole buffers of a large table straight from the table), after room for the
// frame, which is written last, when the record's length and checksum are
// known; then the file is synced to the disk. The record is
// never whole in memory: the molecules' record is the largest block the run
// would otherwise allocate at every output. A file not finished (a failure
// of the disk, or of the record) is removed.
class RecordFile {
public:
    explicit RecordFile(std::string path) : path_(std::move(path)) {
        fd_ = open_retrying(path_, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
        if (fd_ < 0) throw Fatal("Cannot create the restart file " + path_ + ": " + reason(errno));
        buffer_.reserve(BUFFER);
        const RestartFrame none{};
        write_all(none.data(), none.size());
    }
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile() {
        if (fd_ < 0) return;
        ::close(fd_);
        ::unlink(path_.c_str());
    }

    void put(const unsigned char* p, std::size_t n) {
        while (n > 0) {
            if (buffer_.empty() && n >= BUFFER) {
                // Whole buffers of a large table go to the file straight from it.
                const std::size_t k = n / BUFFER * BUFFER;
                sum_.add(p, k);
                write_all(p, k);
                length_ += k;
                p += k, n -= k;
                continue;
            }
            const std::size_t k = std::min(n, BUFFER - buffer_.size());
            buffer_.insert(buffer_.end(), p, p + k);
            p += k, n -= k;
            if (buffer_.size() == BUFFER) {
                sum_.add(buffer_.data(), buffer_.size());
                write_all(buffer_.data(), buffer_.size());
                length_ += buffer_.size();
                buffer_.clear();
            }
        }
    }

    // The rest of the record, then the frame (made from the record's length and
    // checksum) at the start of the file, and the file synced and closed.
    template <class MakeFrame>
    void finish(MakeFrame make_frame) {
        const std::uint64_t sum = sum_.finish(buffer_.data(), buffer_.size());
        write_all(buffer_.data(), buffer_.size());
        length_ += buffer_.size();
        const RestartFrame f = make_frame(length_, sum);
        if (::pwrite(fd_, f.data(), f.size(), 0) != static_cast<ssize_t>(f.size())) fail(errno);
        if (::fsync(fd_) != 0) fail(errno);
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            const int err = errno;
            ::unlink(path_.c_str());
            throw Fatal("Cannot write the restart file " + path_ + ": " + reason(err));
        }
    }

private:
    static constexpr std::size_t BUFFER = std::size_t{1} << 18;  // whole checksum groups
    static_assert(BUFFER % RecordChecksum::GROUP == 0);

    [[noreturn]] void fail(int err) { throw Fatal("Cannot write the restart file " + path_ + ": " + reason(err)); }
    void write_all(const unsigned char* c, std::size_t n) {
        while (n > 0) {
            const ssize_t w = ::write(fd_, c, n);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) fail(errno);
            c += w, n -= static_cast<std::size_t>(w);
        }
    }

    std::string path_;
    int fd_ = -1;
    std::vector<unsigned char> buffer_;
    RecordChecksum sum_;
    std::uint64_t length_ = 0;
};

// The record of a restart file whose frame was found sound, read as it is
// decoded, through a buffer, its checksum summed on the way: the molecules'
// record is never whole in memory beside the run state it is read into.
// finish() says whether the record is the one the frame describes; until it
// has, nothing read may be trusted.
class RecordSource {
public:
    RecordSource(std::string path, const Frame& frame)
        : path_(std::move(path)), version_(frame.version), left_(frame.length), expected_(frame.checksum) {
        fd_ = open_retrying(path_, O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) throw Fatal("Cannot read the restart file " + path_ + ": " + reason(errno));
        if (::lseek(fd_, sizeof(Frame), SEEK_SET) != static_cast<off_t>(sizeof(Frame))) short_file();
        buffer_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(BUFFER, frame.length)));
    }
    RecordSource(const RecordSource&) = delete;
    RecordSource& operator=(const RecordSource&) = delete;
    ~RecordSource() {
        if (fd_ >= 0) ::close(fd_);
    }

    void get(unsigned char* p, std::size_t n) {
        while (n > 0) {
            if (at_ == filled_) refill();
            const std::size_t k = std::min(n, filled_ - at_);
            std::memcpy(p, buffer_.data() + at_, k);
            at_ += k, p += k, n -= k;
        }
    }

    // The rest of the record read, and its checksum compared with the frame's.
    void finish() {
        while (left_ > 0) refill();
        ::close(fd_);
        fd_ = -1;
        const std::uint64_t sum = version_ == BYTEWISE_FORMAT ? bytewise_ : sum_.finish(buffer_.data(), last_);
        if (sum != expected_)
            throw Fatal("The restart file " + path_ + " is damaged: its record does not match its checksum");
    }

private:
    static constexpr std::size_t BUFFER = std::size_t{1} << 18;  // whole checksum groups
    static_assert(BUFFER % RecordChecksum::GROUP == 0);

    [[noreturn]] void short_file() {
        throw Fatal("Cannot read the restart file " + path_ + ": it ends before its record does");
    }
    // The next piece of the record; a full piece of a record that goes on is
    // summed at once, the last one when the record is finished.
    void refill() {
        if (left_ == 0) short_file();  // the record asked for more than its length
        const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), left_));
        std::size_t got = 0;
        while (got < k) {
            const ssize_t n = ::read(fd_, buffer_.data() + got, k - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) short_file();
            got += static_cast<std::size_t>(n);
        }
        left_ -= k;
        at_ = 0, filled_ = k;
        if (version_ == BYTEWISE_FORMAT)  // FNV-1a byte by byte, about four processor cycles a byte
            for (std::size_t j = 0; j < k; ++j) bytewise_ = (bytewise_ ^ buffer_[j]) * FNV_PRIME;
        else if (left_ > 0)
            sum_.add(buffer_.data(), k);
        else
            last_ = k;
    }

    std::string path_;
    int fd_ = -1;
    std::uint32_t version_;
    std::uint64_t left_;      // bytes of the record not yet read
    std::uint64_t expected_;  // the frame's checksum
    std::vector<unsigned char> buffer_;
    std::size_t at_ = 0, filled_ = 0, last_ = 0;  // read from the buffer, filled, the last piece's length
    RecordChecksum sum_;
    std::uint64_t bytewise_ = FNV_BASIS;
};

// ---- Writing, reading and measuring a record with one description --------

// One description of a record serves three passes: measuring its length from
// the sizes alone, writing it from the run, and reading it into the run (each
// table sized first from the sizes).
class Codec {
public:
    enum class Pass { measure, write, read };
    // Measuring the record.
    Codec() : pass_(Pass::measure), file_("") {}
    // Writing the record to its file.
    Codec(RecordFile& out, const char* file) : pass_(Pass::write), out_(&out), file_(file) {}
    // Reading the record from its file.
    Codec(RecordSource& in, const char* file) : pass_(Pass::read), in_(&in), file_(file) {}

    template <class T>
    void scalar(T& x) {
        static_assert(sizeof(T) == 4 || sizeof(T) == 8, "record items are 32- or 64-bit");
        move(&x, sizeof(T));
    }
    // A value written as it stands and skipped on reading.
    template <class T>
    void ignored(T x) {
        T y = x;
        move(&y, sizeof(T));
    }
    template <class T, int R, int Rows, class... D>
    void table(Table<T, R, Rows>& t, D... dims) {
        static_assert(sizeof...(D) == R, "one extent per dimension");
        std::size_t n = 1;  // values of the shape the record calls for
        for (Range d : {Range(dims)...}) n *= static_cast<std::size_t>(d.extent());
        if (pass_ == Pass::read) t.resize(dims...);
        check_written(t.size(), n);
        move(n == 0 ? nullptr : t.data(), n * sizeof(T));
    }
    // The first `rows` rows of every column of a two-dimensional table, which
    // may have more (the rows in use of the molecules' velocities and indices).
    template <class T, int Rows>
    void rows(Table<T, 2, Rows>& t, int rows, int columns) {
        const int room = Rows > 0 ? Rows : rows;
        if (rows == room) return table(t, rows, columns);
        if (pass_ == Pass::measure)
            return move(nullptr, static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns) * sizeof(T));
        if (rows > room) throw Fatal(std::string("The restart file ") + file_ + " calls for a table of " +
                                     std::to_string(rows) + " rows where there are " + std::to_string(room));
        if (pass_ == Pass::read) t.resize(room, columns);
        check_written(t.size(), static_cast<std::size_t>(room) * static_cast<std::size_t>(columns));
        for (int j = 1; j <= columns; ++j) move(&t(1, j), static_cast<std::size_t>(rows) * sizeof(T));
    }
    std::size_t length() const { return pos_; }

private:
    // A table written must hold the values its record calls for.
    void check_written(std::size_t held, std::size_t wanted) const {
        if (pass_ == Pass::write && held != wanted)
            throw Fatal(std::string("Cannot write ") + file_ + ": a table holds " + std::to_string(held) +
                        " values where the record calls for " + std::to_string(wanted));
    }
    void move(void* p, std::size_t n) {
        if (n == 0) return;
        switch (pass_) {
            case Pass::measure: break;
            case Pass::write: out_->put(static_cast<const unsigned char*>(p), n); break;
            case Pass::read: in_->get(static_cast<unsigned char*>(p), n); break;
        }
        pos_ += n;
    }
    Pass pass_;
    RecordFile* out_ = nullptr;    // the file written
    RecordSource* in_ = nullptr;   // the file read
    const char* file_;
    std::size_t pos_ = 0;
};

// The record of sizes.
void sizes_record(Codec& c, Sizes& z) {
    for (int k = 1; k <= SIZE_ITEMS; ++k) c.scalar(z.v[k]);
}

// The record of the molecule store, in the variant that the sizes select.
void molecule_record(Codec& c, Run& r, const Sizes& z) {
    Store& s = r.store;
    const int mnm = z[Z_MNM], vib = z[Z_MAXVIB];
    c.table(s.MPOS, 2, mnm);
    c.rows(s.MVEL, z[Z_NVEL], mnm);
    c.table(s.MTIM, mnm);
    c.rows(s.MIND, z[Z_NIND], mnm);
    c.table(s.IPS, 3, z[Z_IPS]);
    if (vib >= 1) c.table(s.MVIB, vib, mnm);
    c.table(s.ISCH, 2, z[Z_ISCH]);
    c.table(s.MREF, z[Z_MMREF]);
    c.scalar(s.NMOL);
    if (z[Z_IRWF] == 1 && z[Z_ISTEADY] == 1) {
        const int mbuf = z[Z_MBUF];
        c.table(s.BPOS, 2, mbuf);
        c.table(s.BVEL, z[Z_NVEL], mbuf);
        c.table(s.BVIB, vib, mbuf);
        c.table(s.BTIM, mbuf);
        c.table(s.BIND, z[Z_NIND], mbuf);
        c.scalar(s.NBUF);
    }
}

// A panel choice and its previous value.
void choice(Codec& c, PanelChoice& p) {
    c.scalar(p.value);
    c.scalar(p.previous);
}

// The record of everything else, in the variant that the sizes select, ending
// with the check integer.
void main_record(Codec& c, Run& r, const Sizes& z, std::int32_t& check) {
    Problem& p = r.prob;
    Geometry& g = r.geom;
    Grid& G = r.grid;
    Gas& gas = r.gas;
    Stream& st = r.stream;
    Clock& k = r.clock;
    Sums& sm = r.sums;
    Results& res = r.results;
    Display& d = r.display;
    const int nsurf = z[Z_NSURF], nspec = z[Z_NSPEC], nsel = z[Z_NSEL], nvg = z[Z_NVG], ncell = z[Z_NCELL];
    const int nr = z[Z_NREAC1], vib = z[Z_MAXVIB];

    // Surfaces, their points and elements, the grid constants.
    c.scalar(p.IAXI);
    c.table(p.NPTS, nsurf);
    c.table(p.NLAY, nsurf);
    c.table(g.IPTSF, z[Z_NPTOT]);
    c.table(g.IVG, nvg);
    c.table(p.LAYW, z[Z_MXLAY], nsurf);
    c.table(g.ISEL, 3, nsel);
    c.table(G.LAYIX, LAYER_STEPS, nsurf);
    c.table(g.ISURF, 2, nsurf);
    c.table(g.ISSEL, 2, nsurf);
    for (int side = 1; side <= 4; ++side) c.scalar(p.IBS[side]);
    c.table(p.TSURF, nsurf);
    c.table(p.VSURF, 2, nsurf);
    c.table(p.DEPTH, nsurf);
    c.table(g.XPT, z[Z_NPTOT]);
    c.table(g.YPT, z[Z_NPTOT]);
    c.table(g.SEL, 9, nsel);
    c.table(g.SELS, 3, nsel);
    c.table(g.SELE, 3, nsel);
    c.table(g.VGA, 3, nvg);
    c.table(g.VGB, 3, nvg);
    c.scalar(p.RWREF);
    c.scalar(p.XMIN), c.scalar(p.XMAX), c.scalar(p.YMIN), c.scalar(p.YMAX);
    c.scalar(g.NBASE);
    c.ignored(std::int32_t{0});
    c.scalar(G.LEVSG);
    c.scalar(p.IFDB);
    c.scalar(g.DXB), c.scalar(g.DYB), c.scalar(g.XLEN), c.scalar(g.YLEN), c.scalar(g.FANANG);

    // Cells, their lists and records.
    c.table(G.IBASE, 3, z[Z_NDIVY], z[Z_NDIVX]);
    c.table(r.store.KCELL, 3, ncell);
    c.table(G.ICELL, 2, z[Z_NGCELL]);
    c.table(G.ISFB, 2, z[Z_NSBC]);
    c.table(G.IBLOOP, 2, z[Z_NLOOP]);
    c.scalar(k.NMINI);
    c.table(G.NBPT, 2, z[Z_NBOUND]);
    c.table(r.store.ISUBRC, 2, z[Z_ISCH]);
    c.table(G.INDIV, z[Z_NIGS]);
    c.table(G.IPC, z[Z_NSGRP]);
    c.table(G.ISFE, z[Z_NISFE]);
    // The neighbour rings of the partner search (constants of the program).
    static constexpr std::int32_t RINGS[48] = {-1, -1, 0,  1,  1,  1,  0,  -1, 0,  1,  1,  1,  0,  -1, -1, -1,
                                               -2, -2, -2, -1, 0,  1,  2,  2,  2,  2,  2,  1,  0,  -1, -2, -2,
                                               0,  1,  2,  2,  2,  2,  2,  1,  0,  -1, -2, -2, -2, -2, -2, -1};
    for (std::int32_t v : RINGS) c.ignored(v);
    c.table(G.RCELL, 12, ncell);
    c.table(G.PBPT, 2, z[Z_NBOUND]);
    c.scalar(p.NMVMCT);
    c.table(G.NDISP, 4, std::max(z[Z_NDIVX], z[Z_NDIVY]));

    // Stream, species and pair data, entry tables.
    c.scalar(p.SND), c.scalar(p.STMP), c.scalar(p.SVX), c.scalar(p.SVY);
    c.scalar(st.SSPEED), c.scalar(st.SMACH);
    c.scalar(gas.SPCS), c.scalar(gas.SPRM), c.scalar(gas.SPGF);
    c.scalar(st.VMPMAX);
    c.table(gas.SFRAC, nspec);
    c.table(st.VMP, nspec);
    c.table(gas.SPROP, 4, nspec);
    c.table(g.ENTR, 5, z[Z_NENT]);
    c.table(st.ENTN, 2, nspec, z[Z_NENT]);
    c.table(st.ENTC, 3, nspec, 4);
    c.table(gas.SPAIR, 7, nspec, nspec);
    c.table(gas.SROT, 2, nspec);
    c.table(g.IENTS, z[Z_NENT]);

    // Run parameters, schedule and counters.
    c.scalar(p.NSPOI), c.scalar(p.NOUTST);
    c.scalar(k.NSUBS);
    c.scalar(k.NOUT);
    c.scalar(p.FNUM), c.scalar(p.TIMREF), c.scalar(p.OUTINT), c.scalar(p.AVGFRAC);
    c.scalar(g.GTOL);
    c.scalar(k.TENT), c.scalar(k.DTM);
    c.ignored(0.0f);
    c.scalar(k.DTSMP), c.scalar(k.TSGAP), c.scalar(k.WCSMFP), c.scalar(k.DTOUT), c.scalar(k.TFLOW);
    c.scalar(k.TSTOP), c.scalar(k.TSTEADY), c.scalar(k.TNXOUT), c.scalar(k.TNXSMP), c.scalar(k.TNXENT);
    c.scalar(k.CCOLL);
    c.table(sm.CPAIR, nspec, nspec);
    c.scalar(k.CMOVE), c.scalar(k.CENTER), c.scalar(k.CEXIT), c.scalar(k.CREFL);
    c.scalar(k.DTMI);
    c.scalar(k.NSAMPL);
    c.scalar(k.TSMPI);

    // Sampling sums.
    c.table(sm.CNCOL, ncell);
    c.table(sm.CSEP, ncell);
    c.table(sm.FSUM, Range(0, vib + 8), ncell, nspec);
    c.table(sm.SSUM, Range(0, 6), nsel, nspec);
    c.table(sm.SFORCE, 3, nsurf);
    c.table(sm.SADIA, 2, nsel);
    c.scalar(k.IWMODE);
    c.scalar(p.MEMMOL);

    // Vibration and reactions.
    if (vib >= 1) {
        c.table(gas.NVIBM, nspec);
        c.table(gas.VIBT, vib, nspec);
        c.table(gas.VIBC, 2, vib, nspec);
    }
    c.scalar(gas.NREAC), c.scalar(gas.NTBT);
    c.table(gas.RDATA, 6, nr);
    c.table(gas.TBEFF, z[Z_NTBT1], nspec);
    c.table(gas.RSPEC, 2, nr);
    c.table(gas.RNPROD, 2, nr);
    c.table(gas.RPROD, 2, nr, 2);
    c.table(gas.NRPAIR, nspec, nspec);
    c.table(gas.RLIST, nr, nspec, nspec);
    c.table(sm.RCOUNT, nr);

    // Results, history and display settings.
    c.table(res.VAR, Range(0, nspec + 18), ncell);
    c.table(res.VARS, Range(0, nspec + 9), std::max(1, nsurf), z[Z_MAXEL]);
    choice(c, d.IFPROP), choice(c, d.ISPROP), choice(c, d.ISSURF);
    c.table(res.HIST, 2, 200);
    c.scalar(res.NHIST);
    choice(c, d.IFSURF), choice(c, d.IFSPEC), choice(c, d.ISSPEC), choice(c, d.IRTYPE);
    c.scalar(k.NMSI);
    choice(c, d.IFSCALE), choice(c, d.ISSCALE), choice(c, d.ICMAP), choice(c, d.IBGND);
    c.scalar(d.NOUTF);
    c.table(d.XSTRM, 50);
    c.table(d.YSTRM, 50);
    c.scalar(d.STRMCLEAR);
    c.scalar(d.NSTRM);
    choice(c, d.IHCOMP), choice(c, d.IPSPEC);
    c.scalar(d.ITECP);
    c.scalar(d.IDUNITS);
    c.scalar(d.REFLEN), c.scalar(d.REFIN);
    c.scalar(st.SDENS), c.scalar(st.SPRES);
    c.scalar(check);
}

// Record `kind` (1 the sizes, 2 the molecules, 3 the rest of the run) through codec c.
void encode_record(Codec& c, int kind, Run& r, Sizes& z, std::int32_t& check) {
    if (kind == 1)
        sizes_record(c, z);
    else if (kind == 2)
        molecule_record(c, r, z);
    else
        main_record(c, r, z, check);
}

// Length of each record from the sizes alone.
std::size_t measured_length(int kind, const Sizes& z) {
    Codec c;
    Run scratch;  // never touched in a measuring pass
    Sizes zz = z;
    std::int32_t check = 0;
    encode_record(c, kind, scratch, zz, check);
    return c.length();
}

// ---- Files ----------------------------------------------------------------

// Syncs the directory of the restart files, so that the renames survive a power cut.
void sync_directory(const std::string& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A restart file as found on disk: its frame, whether it could be read, and
// what is wrong with it.
struct Found {
    bool present = false;
    bool sound = false;  // a frame of this program, format and machine
    Frame frame{};
    long long size = 0;  // bytes of the file
    std::string problem;
};

Found look_at(const std::string& path, std::uint32_t kind) {
    Found f;
    const int fd = open_retrying(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        f.problem = errno == ENOENT ? "is missing" : "cannot be opened: " + reason(errno);
        return f;
    }
    f.present = true;
    struct stat st {};
    ::fstat(fd, &st);
    f.size = st.st_size;
    const ssize_t n = ::read(fd, &f.frame, sizeof f.frame);
    ::close(fd);
    if (n != static_cast<ssize_t>(sizeof f.frame)) {
        f.problem = "is too short to be a restart file (" + std::to_string(f.size) + " bytes)";
    } else if (std::memcmp(f.frame.magic, MAGIC, sizeof MAGIC) != 0) {
        f.problem = "is not a restart file of this program";
    } else if (f.frame.byte_order != ORDER_MARK) {
        f.problem = "was written on a machine of the other byte order";
    } else if (f.frame.version != FORMAT_VERSION && f.frame.version != BYTEWISE_FORMAT) {
        f.problem = "was written by another version of the program (restart format " +
                    std::to_string(f.frame.version) + "; this program reads formats " +
                    std::to_string(BYTEWISE_FORMAT) + " and " + std::to_string(FORMAT_VERSION) + ")";
    } else if (f.frame.kind != kind) {
        f.problem = "holds the record of another restart file";
    } else if (static_cast<unsigned long long>(f.size) != sizeof(Frame) + f.frame.length) {
        f.problem = "is truncated or too long: it holds " + std::to_string(f.size - static_cast<long long>(sizeof(Frame))) +
                    " bytes of a record of " + std::to_string(f.frame.length);
    } else {
        f.sound = true;
    }
    return f;
}

// The frame of a record of `length` bytes with the given checksum (see restart_frame).
RestartFrame frame_of(int kind, long long serial, std::uint64_t length, std::uint64_t checksum, double generator,
                      double reactions) {
    Frame f{};
    std::memcpy(f.magic, MAGIC, sizeof MAGIC);
    f.byte_order = ORDER_MARK;
    f.version = FORMAT_VERSION;
    f.kind = static_cast<std::uint32_t>(kind);
    f.serial = static_cast<std::uint64_t>(serial);
    f.length = length;
    f.checksum = checksum;
    f.generator = generator;
    f.reactions = reactions;
    RestartFrame bytes;
    std::memcpy(bytes.data(), &f, sizeof f);
    return bytes;
}

// The largest serial number among the restart files in `dir` (0 when none).
long long newest_serial(const std::string& dir) {
    long long s = 0;
    for (int k = 0; k < 3; ++k)
        for (const std::string& path :
             {in_directory(dir, RESTART_FILES[k]), in_directory(dir, RESTART_FILES[k]) + PREVIOUS_SUFFIX}) {
            const Found f = look_at(path, static_cast<std::uint32_t>(k + 1));
            if (f.sound) s = std::max(s, static_cast<long long>(f.frame.serial));
        }
    return s;
}

}  // namespace

RestartFrame restart_frame(int kind, long long serial, const std::vector<unsigned char>& record, double generator,
                           double reactions) {
    return frame_of(kind, serial, record.size(), RecordChecksum().finish(record.data(), record.size()), generator,
                    reactions);
}

void write_restart(Run& r, const std::string& dir) {
    // The set's serial number: above every set on disk, so that the newest set
    // is always the one with the largest number. The record keeps the number of
    // the set before it, as it always has.
    Sizes z = sizes_of(r);
    long long serial = std::max(static_cast<long long>(r.clock.NRESTART), newest_serial(dir)) + 1;

    // Every file of the set under its temporary name, synced to the disk, its
    // record written as it is encoded. A set that cannot be written whole leaves
    // none of its files behind.
    for (int k = 0; k < 3; ++k) {
        try {
            RecordFile file(in_directory(dir, RESTART_FILES[k]) + ".tmp");
            Codec c(file, RESTART_FILES[k]);
            std::int32_t check = CHECK_INTEGER;
            encode_record(c, k + 1, r, z, check);
            file.finish([&](std::uint64_t length, std::uint64_t sum) {
                return frame_of(k + 1, serial, length, sum, r.rng.x, r.clock.CREAC);
            });
        } catch (...) {
            for (int done = 0; done < k; ++done) ::unlink((in_directory(dir, RESTART_FILES[done]) + ".tmp").c_str());
            throw;
        }
    }
    r.clock.NRESTART = static_cast<int>(serial);

    // In place, file by file: each present file becomes the previous set's,
    // then the new one takes its name. At every instant a complete set exists.
    for (int k = 0; k < 3; ++k) {
        const std::string name = in_directory(dir, RESTART_FILES[k]);
        const std::string prev = name + PREVIOUS_SUFFIX, tmp = name + ".tmp";
        if (::access(name.c_str(), F_OK) == 0 && std::rename(name.c_str(), prev.c_str()) != 0)
            throw Fatal("Cannot keep the restart file " + name + " as " + prev + ": " + reason(errno));
        if (std::rename(tmp.c_str(), name.c_str()) != 0)
            throw Fatal("Cannot replace the restart file " + name + ": " + reason(errno));
    }
    sync_directory(dir);
}

RestartSet read_restart(Run& r, const std::string& dir, long long older_than) {
    // Every file and its previous version; the sets complete on disk.
    Found found[3][2];
    std::string names[3];
    for (int k = 0; k < 3; ++k) {
        names[k] = in_directory(dir, RESTART_FILES[k]);
        found[k][0] = look_at(names[k], static_cast<std::uint32_t>(k + 1));
        found[k][1] = look_at(names[k] + PREVIOUS_SUFFIX, static_cast<std::uint32_t>(k + 1));
    }
    std::vector<long long> serials;
    for (int v = 0; v < 2; ++v) {
        const long long serial = static_cast<long long>(found[0][v].frame.serial);
        if (found[0][v].sound && (older_than <= 0 || serial < older_than)) serials.push_back(serial);
    }
    std::sort(serials.rbegin(), serials.rend());

    std::string why;
    for (std::size_t attempt = 0; attempt < serials.size(); ++attempt) {
        const long long serial = serials[attempt];
        // The file of each kind that belongs to this set.
        std::string path[3];
        const Found* file[3] = {nullptr, nullptr, nullptr};
        for (int k = 0; k < 3; ++k)
            for (int v = 0; v < 2; ++v)
                if (found[k][v].sound && static_cast<long long>(found[k][v].frame.serial) == serial) {
                    file[k] = &found[k][v];
                    path[k] = names[k] + (v == 0 ? "" : PREVIOUS_SUFFIX);
                }
        if (!file[1] || !file[2]) {
            // Say what is wrong with the first file of the set that is not there.
            const int k = !file[1] ? 1 : 2;
            if (why.empty())
                why = "The restart file " + names[k] + " " +
                      (found[k][0].sound ? "belongs to another set than " + path[0] : found[k][0].problem);
            continue;
        }
        try {
            // The sizes, and the lengths they call for, before anything is allocated.
            if (file[0]->frame.length != measured_length(1, Sizes{}))
                throw Fatal("The restart file " + path[0] + " holds no record of sizes");
            Sizes z;
            {
                RecordSource sizes(path[0], file[0]->frame);
                Codec c(sizes, path[0].c_str());
                sizes_record(c, z);
                sizes.finish();
            }
            for (int k = 1; k <= SIZE_ITEMS; ++k)
                if (z[k] < 0 || z[k] > RESTART_SIZE_LIMIT)
                    throw Fatal("The restart file " + path[0] + " is damaged: size " + std::to_string(k) + " is " +
                                std::to_string(z[k]));
            if (z[Z_NVEL] < 3 || z[Z_NVEL] > 4 || z[Z_NIND] < 2 || z[Z_NIND] > 3)
                throw Fatal("The restart file " + path[0] + " is damaged: the molecules have " +
                            std::to_string(z[Z_NVEL]) + " velocity and " + std::to_string(z[Z_NIND]) +
                            " index rows, where 3 or 4 and 2 or 3 were expected");
            for (int k = 1; k < 3; ++k)
                if (measured_length(k + 1, z) != file[k]->frame.length)
                    throw Fatal("The restart file " + path[k] + " holds a record of " +
                                std::to_string(file[k]->frame.length) + " bytes, but the sizes in " + path[0] +
                                " call for " + std::to_string(measured_length(k + 1, z)));

            // The records into a fresh run state, which replaces the run's only when all is read.
            Run restored;
            restored.opt = r.opt;
            restored.kit = r.kit;
            allocate_or_stop("PROGRAM COULD NOT ALLOCATE RESTART VARIABLES", [&] {
                {
                    RecordSource m(path[1], file[1]->frame);
                    Codec c(m, path[1].c_str());
                    molecule_record(c, restored, z);
                    m.finish();
                }
                std::int32_t check = 0;
                RecordSource v(path[2], file[2]->frame);
                Codec c(v, path[2].c_str());
                main_record(c, restored, z, check);
                v.finish();
                if (check != CHECK_INTEGER)
                    throw Fatal("The restart file " + path[2] + " does not end with the check integer (" +
                                std::to_string(restored.store.NMOL) + " molecules, check integer " +
                                std::to_string(check) + ")");
            });

            // What the records hold by the sizes, and what the frame holds.
            Problem& p = restored.prob;
            p.NSURF = z[Z_NSURF], p.MXPTS = z[Z_MXPTS], p.MXLAY = z[Z_MXLAY], p.NDIVX = z[Z_NDIVX];
            p.NDIVY = z[Z_NDIVY], p.IRWF = z[Z_IRWF], p.ISTEADY = z[Z_ISTEADY];
            Geometry& g = restored.geom;
            g.NPTOT = z[Z_NPTOT], g.NSEL = z[Z_NSEL], g.NVG = z[Z_NVG], g.NENT = z[Z_NENT], g.NSGRP = z[Z_NSGRP];
            Grid& G = restored.grid;
            G.NIGS = z[Z_NIGS], G.NGCELL = z[Z_NGCELL], G.NCELL = z[Z_NCELL], G.NLOOP = z[Z_NLOOP];
            G.NBOUND = z[Z_NBOUND], G.NSBC = z[Z_NSBC], G.MXIASS = z[Z_MXIASS];
            G.ICHECK.resize(4 * std::max(1, G.MXIASS));
            set_group_regions(restored);
            set_base_kinds(restored);
            Store& s = restored.store;
            s.MNM = z[Z_MNM], s.NVEL = z[Z_NVEL], s.NIND = z[Z_NIND], s.MMREF = z[Z_MMREF], s.MBUF = z[Z_MBUF];
            restored.gas.NSPEC = z[Z_NSPEC], restored.gas.MAXVIB = z[Z_MAXVIB];
            if (restored.gas.MAXVIB == 0) restored.gas.NVIBM.resize(restored.gas.NSPEC);
            restored.stream.SNU.resize(restored.gas.NSPEC);
            allocate_or_stop("PROGRAM COULD NOT ALLOCATE RESTART VARIABLES", [&] { refresh_half_intervals(restored); });
            // The frame's last items lie outside the checksum: a damaged one
            // would make every random number of the continued run wrong.
            const double x = file[2]->frame.generator, reactions = file[2]->frame.reactions;
            if (!(x >= 0.0 && x < 1.0) || !(reactions >= 0.0 && reactions < 1e300))
                throw Fatal("The restart file " + path[2] + " is damaged: its frame holds the generator state " +
                            fmt::free(x) + " and the reaction count " + fmt::free(reactions));
            restored.rng.x = x;
            restored.clock.CREAC = file[2]->frame.reactions;
            restored.clock.NRESTART = static_cast<int>(std::max(newest_serial(dir), serial));
            r = std::move(restored);
            return RestartSet{serial, attempt > 0};
        } catch (const Fatal& e) {
            if (why.empty()) why = e.what();
        }
    }
    if (why.empty()) {
        // No sound record of sizes: say what is wrong with the files.
        for (int k = 0; k < 3 && why.empty(); ++k)
            if (!found[k][0].sound) why = "The restart file " + names[k] + " " + found[k][0].problem;
        if (why.empty())
            why = older_than > 0 ? "The restart files in " + (dir.empty() ? std::string(".") : dir) +
                                       " hold no complete set before set " + std::to_string(older_than)
                                 : "The restart files hold no complete set";
    }
    throw Fatal("Cannot continue the run: " + why);
}

}  // namespace vorta
