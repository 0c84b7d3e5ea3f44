// Key function of the socket interface.
#include "AsyncSocket.h"

namespace Lumbra::Net {

AsyncSocket::~AsyncSocket() = default;

} // namespace Lumbra::Net
