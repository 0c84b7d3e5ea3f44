// The outside texts that reach the engraver's protocol: the job name and user
// go into PJL and control-file lines, the job number and host name into spool
// file names on the receiver. These functions keep them from adding lines or
// commands, or naming other files.
#pragma once

#include <string>

namespace Lumbra::Drivers {

// `text` without its control bytes (0x00 to 0x1F and 0x7F); all other bytes,
// those of UTF-8 sequences included, are kept. Empty stays empty.
std::string withoutControlBytes(const std::string& text);

// The host name with only ASCII letters, digits, '.' and '-' kept; may be empty.
std::string spoolHostName(const std::string& hostName);

// True when `number` is one or more ASCII decimal digits.
bool isJobNumber(const std::string& number);

} // namespace Lumbra::Drivers
