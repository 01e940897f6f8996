// Sizes and times as the lists show them, and the filling of message placeholders.
#include "fileman/display_text.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>
#include <cstdlib>
#include <ctime>

#include "fileman/support/qt_printers.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"

namespace {

// FormatSize follows the process-wide default locale, so each test sets its own first and TearDown
// puts the C locale back for whatever runs next.
class FormatSizeTest : public ::testing::Test {
 protected:
  void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

struct SizeCase {
  int64_t size;
  const char* english;
};

TEST_F(FormatSizeTest, StepsOf1024WithTwoDecimalsFromKilobytesOn) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // The unit is chosen from the raw byte count, before rounding: 0xFFFFF is one byte short of 1
  // MB, so it stays in KB and 1023.999 is shown as 1024.00. GB is the largest unit, so 5 * 2^40
  // bytes read 5120.00 GB.
  const SizeCase cases[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.00 KB"},
      {1536, "1.50 KB"},
      {0xFFFFF, "1024.00 KB"},  // no grouping separator, rounded up
      {0x100000, "1.00 MB"},
      {0x3FFFFFFF, "1024.00 MB"},
      {0x40000000, "1.00 GB"},
      {int64_t{5} << 40, "5120.00 GB"},
      {-5, "-5 B"},  // compared as a signed count
  };
  for (const SizeCase& c : cases) EXPECT_EQ(FormatSize(c.size), QString::fromLatin1(c.english)) << c.size;
}

TEST_F(FormatSizeTest, UsesTheDecimalSeparatorOfTheUsersLocale) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(FormatSize(1024), QStringLiteral("1,00 KB"));
  EXPECT_EQ(FormatSize(0xFFFFF), QStringLiteral("1024,00 KB"));
  // Plain bytes have no decimals, so the locale changes nothing below 1024.
  EXPECT_EQ(FormatSize(1023), QStringLiteral("1023 B"));
}

class FormatTimeTest : public ::testing::Test {
 protected:
  // A changed TZ counts only after tzset, and the C time locale keeps day and month names English
  // on every machine.
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    std::setlocale(LC_TIME, "C");
  }
  void TearDown() override {
    ::unsetenv("TZ");
    ::tzset();
  }
};

TEST_F(FormatTimeTest, ShowsDateAndTimeOfTheLocale) {
  EXPECT_EQ(FormatTime(0), QStringLiteral("Thu Jan  1 00:00:00 1970"));
  // 46800 seconds, or 13 hours, before the largest signed 32-bit time, which is 03:14:07 on
  // January 19.
  EXPECT_EQ(FormatTime(0x7FFF492F), QStringLiteral("Mon Jan 18 14:14:07 2038"));
}

// Negative times are refused as a whole, though -1 is a valid time_t one second before the epoch.
TEST_F(FormatTimeTest, TimeBefore1970IsInvalid) {
  EXPECT_EQ(FormatTime(-1), QStringLiteral("Invalid Time"));
  EXPECT_EQ(FormatTime(INT32_MIN), QStringLiteral("Invalid Time"));
}

TEST(FillPlaceholdersTest, FillsEachPlaceholderInTurn) {
  EXPECT_EQ(FillPlaceholders(QStringLiteral("Error Copying %s to %s\n%s"),
                             {QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("No free space available!")}),
            QStringLiteral("Error Copying /a to /b\nNo free space available!"));
  EXPECT_EQ(FillPlaceholders(QStringLiteral("%d items selected"), {QStringLiteral("3")}),
            QStringLiteral("3 items selected"));
  // An argument that itself holds a placeholder is not filled again.
  EXPECT_EQ(FillPlaceholders(QStringLiteral("%s and %s"), {QStringLiteral("%s"), QStringLiteral("x")}),
            QStringLiteral("%s and x"));
  // With too few arguments the remaining placeholders stay as they are, and a lone percent sign is
  // no placeholder and uses up no argument.
  EXPECT_EQ(FillPlaceholders(QStringLiteral("%s to %s"), {QStringLiteral("a")}), QStringLiteral("a to %s"));
  EXPECT_EQ(FillPlaceholders(QStringLiteral("100%"), {QStringLiteral("a")}), QStringLiteral("100%"));
}

}  // namespace
