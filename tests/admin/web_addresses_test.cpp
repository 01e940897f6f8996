// The maker's addresses and the version texts of the about box.
#include "admin/web_addresses.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// The language is part of the path in both addresses. The product number and the version go only
// into the query of the update address.
TEST(WebAddressesTest, UpdateAndSupportPagesCarryLanguageProductAndVersion) {
  EXPECT_EQ(UpdateAddress(QStringLiteral("de"), QStringLiteral("1.2.3.4")),
            QStringLiteral("https://www.tarvix.example/de/updates/?product_id=11&version=1.2.3.4"));
  EXPECT_EQ(SupportAddress(QStringLiteral("en")),
            QStringLiteral("https://www.tarvix.example/en/resources/customer_support/"));
  EXPECT_EQ(MailAddress(QStringLiteral("support@tarvix.example")), QStringLiteral("mailto:support@tarvix.example"));
  // The trailing slash is part of the constant.
  EXPECT_TRUE(QString::fromLatin1(WebSettings::kHomePage).endsWith(u'/'));
}

TEST(WebAddressesTest, VersionTextsComeFromTheProgram) {
  EXPECT_EQ(FileVersionText(), QStringLiteral("1.0.0.0"));
  EXPECT_EQ(VersionLabelText(QStringLiteral("1.0.0.0"), QStringLiteral("Jul 24 2007"), QStringLiteral("13:05:59")),
            QStringLiteral("Version 1.0.0.0 (Jul 24 2007 13:05:59)"));
  // An empty version is not trimmed away: the spaces on both sides of it stay, which gives two in
  // a row.
  EXPECT_EQ(VersionLabelText(QString(), QStringLiteral("Jul 24 2007"), QStringLiteral("13:05:59")),
            QStringLiteral("Version  (Jul 24 2007 13:05:59)"));
  // Only the form is checked, as the value changes with each build. One space stands before a day
  // of one or two digits, so a day padded with a second space would fail.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z][a-z]{2} \\d{1,2} \\d{4}$")).match(BuildDate()).hasMatch())
      << BuildDate().toStdString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(BuildTime()).hasMatch());
}

}  // namespace
