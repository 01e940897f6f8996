#include "app/power_inhibitor.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

TPowerInhibitor::TPowerInhibitor() {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) {
    return;
  }
  QDBusInterface manager(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                         QStringLiteral("org.freedesktop.login1.Manager"), bus);
  if (!manager.isValid()) {
    return;
  }
  // "block" where the user may hold it; logind answers a refused block with an error, and then
  // a delay still gives the safe time to be closed.
  for (const char* mode : {"block", "delay"}) {
    const QDBusReply<QDBusUnixFileDescriptor> reply =
        manager.call(QStringLiteral("Inhibit"), QStringLiteral("sleep"), QStringLiteral("Tarvix Kelvane"),
                     QStringLiteral("A safe may be open; suspending could lose data."), QString::fromLatin1(mode));
    if (reply.isValid() && reply.value().isValid()) {
      held_ = reply.value();
      return;
    }
  }
}

TPowerInhibitor::~TPowerInhibitor() = default;
