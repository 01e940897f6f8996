/*
 * Chooses one IPv4 address for the PC: QueryHostAddress copies the system's interface list into
 * plain records, and PickHostAddress makes the choice from those alone.
 */
#include "fileman/host_address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <QSet>

std::optional<QString> PickHostAddress(const std::vector<TInterfaceAddress>& addresses) {
  std::optional<QString> picked;
  QSet<QString> seen;
  for (const TInterfaceAddress& address : addresses) {
    // An entry without IPv4 is skipped before its interface is marked as seen, so an IPv6 entry
    // listed first does not hide the IPv4 one after it.
    if (address.Loopback || address.IPv4.isEmpty() || seen.contains(address.Interface)) continue;
    seen.insert(address.Interface);
    // With eth0 listed as A and B, then wlan0 as C, picked goes from A to C.
    picked = address.IPv4;
  }
  return picked;
}

std::optional<QString> QueryHostAddress() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::nullopt;
  std::vector<TInterfaceAddress> addresses;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    TInterfaceAddress address;
    address.Interface = QString::fromLocal8Bit(entry->ifa_name);
    address.Loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
    // getifaddrs may list an interface with a null ifa_addr.
    if (entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET) {
      char text[INET_ADDRSTRLEN] = {};
      const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
      if (::inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text) != nullptr) address.IPv4 = QString::fromLatin1(text);
    }
    addresses.push_back(address);
  }
  ::freeifaddrs(list);
  return PickHostAddress(addresses);
}
