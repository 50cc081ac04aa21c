/*
 * Walks the system's interface addresses and stops at the first IPv4 or IPv6 entry that counts as
 * a connection.
 */
#include "Connectivity.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

bool IsConnected()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool connected = false;
    for (ifaddrs* it = list; it && !connected; it = it->ifa_next) {
        // An interface can be listed without an address, and reading its family would then
        // dereference null.
        if (!it->ifa_addr)
            continue;
        const int family = it->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6)
            continue;
        const unsigned flags = it->ifa_flags;
        connected = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return connected;
}
