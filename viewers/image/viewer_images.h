#pragma once
// The pictures of a viewer's tool bar: its numbered icon groups (normal, hot, disabled) made
// into icons, one per button, in the groups' order.
#include <QIcon>
#include <QList>
#include <QString>

// The icons of the groups prefix + "0", "1" ...; the disabled group, when named, gives the
// pictures of disabled buttons.
QList<QIcon> ViewerToolIcons(const QString& prefix, const QString& disabledPrefix = QString());
