// The no-fit polygons of one packing run: every pair the placement can need
// (each part inside the bin, each part outside every record before it),
// computed once before placement in one OpenMP loop and kept by key.
#pragma once

#include "NestPart.h"

#include <QPolygonF>
#include <QVector>

#include <functional>
#include <map>

struct NfpKey {
    int idA = -1;          // stationary record (the bin: -1)
    int idB = -1;          // orbiting record
    bool inside = false;   // true for bin pairs
    double rotationA = 0.0;
    double rotationB = 0.0;
};

// Field by field: idA, idB, inside (false first), rotationA, rotationB;
// rotations compare exactly.
bool operator<(const NfpKey& x, const NfpKey& y);
bool operator==(const NfpKey& x, const NfpKey& y);

// A value holds positions of the moving part's first vertex relative to the
// fixed part's frame: rings of positive signed area with holes of negative
// area. An empty list marks a pair whose no-fit polygon could not be made.
using NfpCache = std::map<NfpKey, QVector<QPolygonF>>;

struct NfpTask {
    NestPart stationary;
    NestPart orbiting;
    NfpKey key;
    QVector<QPolygonF> result;
};

// One no-fit polygon from a task's records and key (its result is not read).
using NfpFunction = std::function<QVector<QPolygonF>(const NfpTask&)>;
// Receives progress percentages; may be called from worker threads.
using ProgressFunction = std::function<void(int)>;

// The missing keys of `records` against `bin` and against each other, in
// order: for record i, first (bin, i), then (j, i) for every j < i.
QVector<NfpTask> collectNfpTasks(const QVector<NestPart>& records, const NestPart& bin, const NfpCache& cache);

// Adds every missing no-fit polygon to the cache. Tasks with the same two
// turned outlines, inside flag and bin kind are computed once; the others run
// on OpenMP's threads with dynamic scheduling, so the cache is the same for
// any number of threads. Every empty result gives one debug line
// "Error creating nfp:  A / B" (ids of the pair) and is stored empty.
// Progress 5 + 85 × done / count from the workers, done counting distinct
// computations. A computation that throws (memory running out, coordinates
// Clipper cannot hold) never leaves the parallel loop: the computations not
// yet begun are skipped, and once the loop has ended the first exception
// thrown is thrown from here, the cache left as it was.
void fillNfpCache(const QVector<NestPart>& records, const NestPart& bin, NfpCache& cache,
                  const ProgressFunction& progress = {}, const NfpFunction& compute = {});

// One no-fit polygon: both outlines turned forward by their key rotations;
// the bed rectangle gives its inner-fit rectangle; two strictly convex
// outlines outside each other the edge merge; anything else the orbit, and
// where the orbit refuses the pair, Clipper's Minkowski region (for an outer
// pair with kExactFitSlackMm of slack, so exact-fit slots stay open). Rings come
// back with positive area, holes (only from Clipper) with negative area.
// Empty when every method failed. Safe to call from many threads at once.
QVector<QPolygonF> computeNfp(const NfpTask& task);
