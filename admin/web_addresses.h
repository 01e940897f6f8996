#pragma once
// The maker's addresses the Help menu and the about box open, and the texts of the about box
// that come from the program itself.
#include <QString>

class QWidget;

namespace WebSettings {
// The home page, with its trailing '/'.
inline constexpr char kHomePage[] = "https://www.tarvix.example/";
// The site the update and support pages lie on, without a trailing '/'.
inline constexpr char kSiteAddress[] = "https://www.tarvix.example";
inline constexpr char kSupportEmail[] = "support@tarvix.example";
// The product number the update page is told.
inline constexpr int kProductNumber = 11;
}  // namespace WebSettings

// site + "/<language>/updates/?product_id=11&version=<version>"
QString UpdateAddress(const QString& language, const QString& version);
// site + "/<language>/resources/customer_support/"
QString SupportAddress(const QString& language);
// "mailto:<address>"
QString MailAddress(const QString& email);

// The four numbers of the running program joined by dots ("1.0.0.0"); empty when it carries no version.
QString FileVersionText();
// "Version " + version + " (" + date + " " + time + ")"
QString VersionLabelText(const QString& version, const QString& buildDate, const QString& buildTime);
// The date ("Jul 24 2007") and the time ("13:05:59") this program was built.
QString BuildDate();
QString BuildTime();

// Hands the address to the desktop (or, with no desktop to ask, to its opener "xdg-open"). False
// when nothing could be started.
bool OpenAddress(const QString& address);
// Opens the address; on failure the box "Could not open the given URL!". Returns whether it opened.
bool OpenAddressOrSay(const QString& address);
