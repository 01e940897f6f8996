// The desktop's recent files: only the bookmarks of the clear copy go, the rest of the list
// stays byte for byte, and the list is replaced whole or not at all.
#include "fileman/recent_documents.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QUrl>

#include "fileman/support/host_folder.h"
#include "fileman/support/qt_printers.h"

namespace {

using namespace FileManTesting;

// As GLib writes it: the file URL, with the XML escapes of an attribute value.
QByteArray Href(const QString& path) { return QUrl::fromLocalFile(path).toEncoded().replace("&", "&amp;"); }

// The application name and command are chosen to make offsets hard: é takes two bytes in UTF-8,
// the emoji four bytes but two UTF-16 units, and &apos; is one character once parsed. A removal
// that mistook character positions for byte positions would cut in the wrong place.
QByteArray Bookmark(const QString& path, const char* added) {
  return "  <bookmark href=\"" + Href(path) + "\" added=\"" + added + "\" modified=\"" + added +
         "\">\n"
         "    <info>\n      <metadata owner=\"http://freedesktop.org\">\n"
         "        <mime:mime-type type=\"text/plain\"/>\n"
         "        <bookmark:applications>\n"
         "          <bookmark:application name=\"Téxt Editör \U0001F600\" exec=\"&apos;gnome-text-editor %u&apos;\" "
         "count=\"1\"/>\n"
         "        </bookmark:applications>\n      </metadata>\n    </info>\n  </bookmark>\n";
}

// The text ends directly after the closing tag, with no newline, so cutting a few bytes off the
// end damages the tag itself.
QByteArray List(const QByteArray& bookmarks) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<xbel version=\"1.0\"\n"
         "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
         "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n>\n" +
         bookmarks + "</xbel>";
}

class RecentDocumentsTest : public ::testing::Test {
 protected:
  void Write(const QByteArray& text, QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
    QFile file(list_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    // Set explicitly, so the mode of the list does not depend on the umask of the test run.
    file.setPermissions(permissions);
  }
  QByteArray Read() {
    QFile file(list_);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }

  THostFolder folder_;
  // Must stay below folder_, as must copy_: members are initialised in the order of declaration,
  // and both paths are built from the folder.
  const QString list_ = folder_.Q("recently-used.xbel");
  // The copy's name holds what a file URL has to escape.
  const QString copy_ = folder_.Q("-1234_Grüße & Pläne 100%.txt");
};

TEST_F(RecentDocumentsTest, RemovesEveryBookmarkOfTheCopyAndNothingElse) {
  const QByteArray other = Bookmark(folder_.Q("report.odt"), "2024-01-01T10:00:00Z");
  // The copy's path is a prefix of this one, so a comparison by prefix would wrongly remove it.
  const QByteArray longer = Bookmark(copy_ + QStringLiteral(".bak"), "2024-01-02T10:00:00Z");
  // A bookmark inside an XML comment is no element. A plain text search for the href would find it
  // and damage the comment.
  const QByteArray comment = "  <!-- <bookmark href=\"" + Href(copy_) + "\"/> -->\n";
  // The copy is listed twice, with entries to keep before and between, so stopping at the first
  // match would leave one behind.
  Write(List(other + Bookmark(copy_, "2024-01-03T10:00:00Z") + comment + longer +
             Bookmark(copy_, "2024-01-04T10:00:00Z")));

  EXPECT_TRUE(RemoveRecentEntries(list_, copy_));
  EXPECT_EQ(QString::fromUtf8(Read()), QString::fromUtf8(List(other + comment + longer)));
  struct stat status {};
  ASSERT_EQ(::stat(QFile::encodeName(list_).constData(), &status), 0);
  // The mask keeps the permission bits and drops the file type. A replacement file made with
  // default permissions would typically show up here as 0644.
  EXPECT_EQ(status.st_mode & 07777, 0600u) << "the list stays the user's own";
}

TEST_F(RecentDocumentsTest, ListWithoutTheCopyIsNotRewritten) {
  const QByteArray text = List(Bookmark(folder_.Q("report.odt"), "2024-01-01T10:00:00Z"));
  Write(text);
  struct stat before {};
  ::stat(QFile::encodeName(list_).constData(), &before);
  EXPECT_TRUE(RemoveRecentEntries(list_, copy_));
  struct stat after {};
  ::stat(QFile::encodeName(list_).constData(), &after);
  // A list replaced by a new file would have another inode, even with the same bytes in it.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(Read(), text);
}

TEST_F(RecentDocumentsTest, UnreadableListIsLeftAlone) {
  EXPECT_TRUE(RemoveRecentEntries(list_, copy_)) << "no list, nothing to do";
  EXPECT_FALSE(QFile::exists(list_));

  // Without its last three bytes the text ends in "</xb", so the XML breaks only after the
  // bookmark has already been read. The call must fail without saving the removal.
  const QByteArray broken = List(Bookmark(copy_, "2024-01-01T10:00:00Z")).chopped(3);
  Write(broken);
  EXPECT_FALSE(RemoveRecentEntries(list_, copy_));
  EXPECT_EQ(Read(), broken);

  // The two bytes of é become a single 0xFF, which cannot occur in UTF-8. The tags stay well
  // formed, so only the encoding is wrong.
  const QByteArray notUtf8 = List(Bookmark(copy_, "2024-01-01T10:00:00Z")).replace("Téxt", "T\xffxt");
  Write(notUtf8);
  EXPECT_FALSE(RemoveRecentEntries(list_, copy_));
  EXPECT_EQ(Read(), notUtf8);
}

}  // namespace
