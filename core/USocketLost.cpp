#include "USocket.h"

namespace Socket {

// One list for every system, so that the programs cannot drift on what ends a session. A send
// that finds a dead link reports it as timed out (the keepalive or the unacknowledged data gave
// up), or, when the link had answered with an unreachable host or network, as that: either
// way the system has already closed the connection, and every further send would only fail
// again with another message.
bool IsConnectionLost(int error) {
    for (const int lost : {Aborted, Reset, ShutDown, BrokenPipe, NotConnected, TimedOut,
                           NetworkReset, HostUnreachable, NetworkUnreachable})
        if (error == lost)
            return true;
    return false;
}

} // namespace Socket
