// Units of the device side of a job: dots at a resolution in dots per inch,
// against the layout's millimetres.
#pragma once

namespace Lumbra {
namespace Job {

constexpr double kMillimetresPerInch = 25.4;

// The Korrin Vexa engraver's native resolution, the default wherever a job's
// resolution is not chosen.
constexpr int kEngraverDotsPerInch = 600;

} // namespace Job
} // namespace Lumbra
