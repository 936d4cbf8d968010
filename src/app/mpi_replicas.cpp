#include "app/mpi_replicas.hpp"

#include <mpi.h>

#include <climits>
#include <vector>

namespace vorta {

MpiReplicas::MpiReplicas(int& argc, char**& argv) {
    MPI_Init(&argc, &argv);
    MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
    MPI_Comm_size(MPI_COMM_WORLD, &size_);
}

MpiReplicas::~MpiReplicas() { MPI_Finalize(); }

void MpiReplicas::exchange_status(int status, const std::string& message) {
    int worst = 0;
    MPI_Allreduce(&status, &worst, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    if (worst == 0) return;

    // The lowest rank that stops speaks for the ensemble: its status and its message.
    int mine = status != 0 ? rank_ : INT_MAX, first = 0;
    MPI_Allreduce(&mine, &first, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
    int header[2] = {status, static_cast<int>(message.size())};
    MPI_Bcast(header, 2, MPI_INT, first, MPI_COMM_WORLD);
    std::vector<char> text(message.begin(), message.end());
    text.resize(static_cast<std::size_t>(header[1]));
    if (header[1] > 0) MPI_Bcast(text.data(), header[1], MPI_CHAR, first, MPI_COMM_WORLD);
    throw EnsembleStopped(std::string(text.begin(), text.end()), header[0]);
}

void MpiReplicas::sum(std::span<double> values) {
    // Summed on rank 0 and sent from there, so that every rank has the same bits
    // whatever order of addition the reduction takes.
    exchange_status(0, "");
    const int n = static_cast<int>(values.size());
    MPI_Reduce(rank_ == 0 ? MPI_IN_PLACE : values.data(), values.data(), n, MPI_DOUBLE, MPI_SUM, 0, MPI_COMM_WORLD);
    MPI_Bcast(values.data(), n, MPI_DOUBLE, 0, MPI_COMM_WORLD);
}

void MpiReplicas::minimum(std::span<double> values) {
    exchange_status(0, "");
    MPI_Allreduce(MPI_IN_PLACE, values.data(), static_cast<int>(values.size()), MPI_DOUBLE, MPI_MIN, MPI_COMM_WORLD);
}

void MpiReplicas::stop(int status, const std::string& message) {
    exchange_status(status != 0 ? status : 1, message);
    throw EnsembleStopped(message, status);  // not reached: a stopping rank always throws above
}

void MpiReplicas::barrier() { exchange_status(0, ""); }

}  // namespace vorta
