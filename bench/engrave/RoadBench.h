// The whole engrave road on a full bed, stage by stage, as the host runs
// it: each thread count in a child process of the benchmark program, so
// that its time and peak memory are its own.
#pragma once

namespace enginebench {

// The child's side: runs the road once on `threads` OpenMP threads and
// prints its figures as "key value" lines on standard output. Needs a Qt
// application; returns the process exit code.
int runRoadChild(int threads);

// The table of the road's figures beside its goals, after the benchmarks.
void printRoadTable();

} // namespace enginebench
