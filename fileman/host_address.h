#pragma once
// The PC's IPv4 address as the audit log records it.
#include <QString>
#include <optional>
#include <vector>

// One address of one network interface, in the order the system lists them.
struct TInterfaceAddress {
  QString Interface;
  bool Loopback = false;
  // Dotted IPv4 text; empty for an address of another family.
  QString IPv4;
};

// The first IPv4 address of each interface but the loopback ones, the last such interface
// winning; nothing when no interface has one.
std::optional<QString> PickHostAddress(const std::vector<TInterfaceAddress>& addresses);

// The same over the system's interfaces; nothing when they cannot be listed.
std::optional<QString> QueryHostAddress();
