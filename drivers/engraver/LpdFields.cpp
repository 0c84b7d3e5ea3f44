// Filters of the texts written into the LPD control file, the spool file
// names and the PJL job frame.
#include "LpdFields.h"

#include <algorithm>

namespace Lumbra::Drivers {
namespace {

// Locale-free byte classes: the receiver reads these bytes, not our locale.
bool isControlByte(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F;
}

bool isDigit(unsigned char byte)
{
    return byte >= '0' && byte <= '9';
}

bool isHostNameByte(unsigned char byte)
{
    return isDigit(byte) || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '.'
        || byte == '-';
}

template <typename Keep>
std::string keepOnly(const std::string& text, Keep keep)
{
    std::string kept;
    kept.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(kept),
                 [&](char c) { return keep(static_cast<unsigned char>(c)); });
    return kept;
}

} // namespace

std::string withoutControlBytes(const std::string& text)
{
    return keepOnly(text, [](unsigned char byte) { return !isControlByte(byte); });
}

std::string spoolHostName(const std::string& hostName)
{
    return keepOnly(hostName, isHostNameByte);
}

bool isJobNumber(const std::string& number)
{
    return !number.empty()
        && std::all_of(number.begin(), number.end(), [](char c) { return isDigit(static_cast<unsigned char>(c)); });
}

} // namespace Lumbra::Drivers
