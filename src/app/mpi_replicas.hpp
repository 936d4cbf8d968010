// The replicas of an ensemble as the processes of an MPI job (mpirun -n K):
// one replica per rank of MPI_COMM_WORLD.
#pragma once

#include <span>
#include <string>

#include "run/ensemble.hpp"

namespace vorta {

// Starts MPI for the life of the object and links the ranks as replicas.
// Every collective call first exchanges whether a rank has stopped, so that a
// failure on one rank reaches every other at its next call instead of leaving
// it waiting for ever.
class MpiReplicas : public Replicas {
public:
    MpiReplicas(int& argc, char**& argv);
    ~MpiReplicas() override;
    MpiReplicas(const MpiReplicas&) = delete;
    MpiReplicas& operator=(const MpiReplicas&) = delete;

    int count() const override { return size_; }
    int index() const override { return rank_; }
    void sum(std::span<double> values) override;
    void minimum(std::span<double> values) override;
    [[noreturn]] void stop(int status, const std::string& message) override;
    // Waits for every replica; throws EnsembleStopped when one has stopped.
    void barrier();

private:
    // Status 0 when this rank goes on; throws EnsembleStopped when any rank stops.
    void exchange_status(int status, const std::string& message);

    int rank_ = 0, size_ = 1;
};

}  // namespace vorta
