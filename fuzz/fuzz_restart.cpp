// Restart files: read_restart on three files made from any bytes, then a few
// time steps of the continued run when the records are small enough.
//
// The input holds the three records and what their frames carry outside the
// records: the lengths of the first two records (32-bit each), the state of
// the random generator and the reaction count (64-bit reals), then the records
// of sizes, of molecules and of the rest, one after the other. The harness
// frames each record soundly, with a matching checksum, so that the fuzzer
// reaches the decoding of the records and the continued run instead of
// stopping at the checksum; damaged frames are the reader's first checks and
// the seeds' own frames are tried by the tests.
#include <cstring>
#include <vector>

#include "fuzz/harness.hpp"
#include "run/restart.hpp"
#include "run/time_step.hpp"

using namespace vorta;

namespace {

struct Input {
    const std::uint8_t* p;
    std::size_t left;
    template <class T>
    T take() {
        T v{};
        const std::size_t n = left < sizeof v ? left : sizeof v;
        std::memcpy(&v, p, n);
        p += n, left -= n;
        return v;
    }
    std::vector<unsigned char> bytes(std::size_t n) {
        if (n > left) n = left;
        std::vector<unsigned char> b(p, p + n);
        p += n, left -= n;
        return b;
    }
};

void write_file(const char* name, int kind, const std::vector<unsigned char>& record, double generator,
                double reactions) {
    const RestartFrame f = restart_frame(kind, 1, record, generator, reactions);
    std::vector<std::uint8_t> file(f.begin(), f.end());
    file.insert(file.end(), record.begin(), record.end());
    fuzz::write_input(name, file.data(), file.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::enter_work_dir();
    Input in{data, size};
    const auto length0 = in.take<std::uint32_t>(), length1 = in.take<std::uint32_t>();
    const auto generator = in.take<double>(), reactions = in.take<double>();
    const std::vector<unsigned char> sizes = in.bytes(length0), molecules = in.bytes(length1),
                                     rest = in.bytes(in.left);
    write_file(RESTART_FILES[0], 1, sizes, generator, reactions);
    write_file(RESTART_FILES[1], 2, molecules, generator, reactions);
    write_file(RESTART_FILES[2], 3, rest, generator, reactions);

    Run r;
    if (!fuzz::accepted([&] { read_restart(r); })) return 0;
    fuzz::accepted([&] { fuzz::continue_steps(r); });
    return 0;
}
