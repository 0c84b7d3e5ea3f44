// A small text format for device jobs, so the stand-in host can send a job
// that is written by hand. One statement per line; '#' starts a comment.
// Words are separated by white space (blank, tab, line feed, vertical tab,
// form feed, carriage return); a line of white space only is blank.
//
//   name Test plate            job name, the rest of the line (default "layouthost job")
//   number 001                 LPD job number, decimal digits (default "001")
//   user alice                 (default "layouthost")
//   resolution 600             dots per inch (default 600)
//   header 1                   the job header flag, 0 or 1 (default 0)
//   vector                     a vector chunk, up to "end"; coordinates in dots:
//     speed 50 | power 20 | frequency 1600 | extra 1.0 | move X Y | line X Y
//   end
//   raster x=10 y=20 width=16 mode=0 dpi=600 power=50 speed=100 extra=1.0
//     row 00f0                 one row in hexadecimal; ceil(width / 8) bytes
//   end                        in mode 0, width bytes in mode 1
//
// The raster fields width and mode are required, the others default to
// x=0 y=0 dpi=<resolution> power=100 speed=100 extra=1.0.
#pragma once

#include "HostJob.h"

#include <istream>
#include <stdexcept>
#include <string>

namespace host {

class JobFileError : public std::runtime_error {
public:
    // what(): "line <line>: <problem>", or only the problem for line 0 (a
    // fault of the whole file). Outside text in `problem` is already shown
    // as a short, escaped excerpt.
    JobFileError(int line, const std::string& problem);
};

// Reads a job from `in`. Throws JobFileError naming the first faulty line:
// unknown statements, numbers that are malformed or out of range, a job
// number that is not decimal digits, coordinates that are not finite, rows of
// the wrong length, chunks without "end"; and (line 0) a job without chunks
// or a stream that fails while it is read. A job returned holds at least one
// chunk, so a driver can send it.
HostJob readJobFile(std::istream& in);

// Reads the job file at `path`; throws JobFileError (line 0) when it is a
// directory, a device or a pipe (none of which is opened), or cannot be
// opened, and as above for its content.
HostJob readJobFile(const std::string& path);

} // namespace host
