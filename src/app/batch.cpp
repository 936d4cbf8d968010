// vorta-batch: the run without a window, for scripts, tests and benchmarks.
#include <cstring>
#include <iostream>

#include "core/errors.hpp"
#include "core/kit.hpp"
#include "core/options.hpp"
#include "core/run.hpp"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0) {
            std::cout << "usage: vorta-batch [--help]\n";
            return 0;
        }
    try {
        vorta::Run run;
        vorta::ConsoleKit kit;
        run.kit = &kit;
        vorta::read_options(run.opt);
        std::cout << "vorta-batch: options read\n";
    } catch (const vorta::Fatal& e) {
        std::cerr << e.what() << '\n';
        return 1;
    } catch (const vorta::Closed&) {
        return 0;
    }
    return 0;
}
