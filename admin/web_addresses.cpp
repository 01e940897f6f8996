/*
 * Builds the update, support and mail addresses from the WebSettings constants, formats the
 * version texts and hands addresses to the desktop. OpenAddress only reports a failure to its
 * caller, while OpenAddressOrSay also tells the user.
 */
#include "admin/web_addresses.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>
#include <stdexcept>

#include "ui/core/placeholders.h"
#include "ui/core/translation.h"
#include "ui/file_version.h"
#include "ui/message_box.h"

QString UpdateAddress(const QString& language, const QString& version) {
  return QString::fromLatin1(WebSettings::kSiteAddress) +
         FillPlaceholders(QStringLiteral("/%s/updates/?product_id=%d&version=%s"),
                          {language, QString::number(WebSettings::kProductNumber), version});
}

QString SupportAddress(const QString& language) {
  return QString::fromLatin1(WebSettings::kSiteAddress) +
         FillPlaceholders(QStringLiteral("/%s/resources/customer_support/"), {language});
}

QString MailAddress(const QString& email) { return FillPlaceholders(QStringLiteral("mailto:%s"), {email}); }

QString FileVersionText() {
  TFileVersion version;
  // A missing version is no error to the caller: whatever LoadFromModule throws becomes the empty
  // text.
  try {
    version.LoadFromModule();
  } catch (const std::exception&) {
    return {};
  } catch (...) {
    return {};
  }
  return QStringLiteral("%1.%2.%3.%4").arg(version.Major).arg(version.Minor).arg(version.Release).arg(version.Build);
}

QString VersionLabelText(const QString& version, const QString& buildDate, const QString& buildTime) {
  return QStringLiteral("Version ") + version + QStringLiteral(" (") + buildDate + u' ' + buildTime + u')';
}

bool OpenAddress(const QString& address) {
  const QUrl url(address);
  // An empty or malformed address ends here, before any program is started.
  if (!url.isValid()) return false;
  if (QDesktopServices::openUrl(url)) return true;
  // The encoded form is plain ASCII, so fromLatin1 loses nothing. True means that xdg-open was
  // started, not that the page was shown.
  return QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromLatin1(url.toEncoded())});
}

bool OpenAddressOrSay(const QString& address) {
  if (OpenAddress(address)) return true;
  WideMessageDlg(Translation::Translate("Could not open the given URL!"), DialogType::Information, DialogButton::OK, 0);
  return false;
}
