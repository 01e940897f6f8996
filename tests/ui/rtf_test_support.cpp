/*
 * Turns a QTextDocument into lines of text that can be compared, and supplies the pictures, the
 * RTF frame and the running application that the RTF tests need. Summarize walks the blocks in
 * order, describes each block and its list, then passes its fragments on to be described as text
 * or as a picture. Lists are numbered by first appearance and pictures identified by their pixels,
 * so the lines hold no pointers or resource names and two separate documents can give equal
 * summaries. A list has to be registered before its block is described, because the description
 * looks up its number.
 */
#include "tests/ui/rtf_test_support.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QImageWriter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QUrl>
#include <memory>

#include "ui/rtf/rtf.h"

namespace RtfTest {

namespace {

// Pictures in a QTextDocument need a GUI application; the offscreen platform needs no display.
class GuiApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Must be set before the application is constructed, since that is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps a reference to argc and goes on using argv, so both have to outlive
    // this function.
    static int argc = 1;
    static char name[] = "rtf_tests";
    static char* argv[] = {name, nullptr};
    application_ = std::make_unique<QGuiApplication>(argc, argv);
  }
  // Ends the application after the last test while main is still running, not during static
  // destruction.
  void TearDown() override { application_.reset(); }

 private:
  std::unique_ptr<QGuiApplication> application_;
};

// Registers the environment while statics are initialized, before the tests run. GoogleTest takes
// ownership, so nothing here deletes it.
[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

// Six significant digits hide tiny rounding differences from unit conversion: 47.9999999 and 48
// both give "48".
QString Number(double value) { return QString::number(value, 'g', 6); }

QString AlignmentName(Qt::Alignment alignment) {
  alignment &= Qt::AlignHorizontal_Mask;
  if (alignment & Qt::AlignHCenter) return "center";
  if (alignment & Qt::AlignJustify) return "justify";
  if (alignment & Qt::AlignRight) return "right";
  return "left";
}

QString DescribeCharacter(const QTextCharFormat& format, const QFont& defaultFont) {
  QStringList parts;
  const QString family = format.fontFamilies().toStringList().value(0);
  // An unset family and an explicit one equal to the default font describe the same, because the
  // reader may spell out what the original left open. Just the first family of the list counts.
  parts << "font=" + (family.isEmpty() ? defaultFont.family() : family);
  parts << "size=" + Number(format.fontPointSize() > 0 ? format.fontPointSize() : defaultFont.pointSizeF());
  // RTF's bold is on or off, so weights from DemiBold upwards all count as bold.
  if (format.fontWeight() >= QFont::DemiBold) parts << "bold";
  if (format.fontItalic()) parts << "italic";
  if (format.underlineStyle() != QTextCharFormat::NoUnderline) parts << "underline=" + Number(format.underlineStyle());
  if (format.fontStrikeOut()) parts << "strike";
  if (format.verticalAlignment() != QTextCharFormat::AlignNormal)
    parts << "valign=" + Number(format.verticalAlignment());
  // NoBrush means that no colour was set, so an explicit black differs from none. A set colour
  // appears in hex: 200, 10, 30 gives "#c80a1e".
  if (format.foreground().style() != Qt::NoBrush) parts << "fg=" + format.foreground().color().name();
  if (format.background().style() != Qt::NoBrush) parts << "bg=" + format.background().color().name();
  return parts.join(' ');
}

QString DescribePicture(const QTextDocument& document, const QTextImageFormat& format) {
  const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(format.name()));
  QImage image = resource.value<QImage>();
  if (image.isNull()) return "picture(missing)";
  // One common pixel format makes the hash independent of how each image is stored. At four bytes
  // a pixel the rows also have no padding that could differ.
  image = image.convertToFormat(QImage::Format_ARGB32);
  const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
  // Drawn at the format's size; a missing width or height keeps the picture's proportions.
  double width = format.width();
  double height = format.height();
  if (width <= 0 && height <= 0) {
    width = image.width();
    height = image.height();
  } else if (width <= 0) {
    width = height * image.width() / image.height();
  } else if (height <= 0) {
    // The width is a double, so nothing is cut off by integer division: 20 wide from a 40 by 30
    // picture gives 20 * 30 / 40 = 15.
    height = width * image.height() / image.width();
  }
  return QString("picture %1x%2 shown %3x%4 pixels %5")
      .arg(image.width())
      .arg(image.height())
      .arg(Number(width), Number(height))
      .arg(QString::fromLatin1(QCryptographicHash::hash(pixels, QCryptographicHash::Md5).toHex().left(12)));
}

QString DescribeBlock(const QTextBlock& block, const QList<const QTextList*>& lists) {
  const QTextBlockFormat format = block.blockFormat();
  // Indent levels and left margin are added up, since they look the same: two levels at an
  // indentWidth of 40 equal a margin of 80.
  const double left = format.leftMargin() + format.indent() * block.document()->indentWidth();
  QStringList parts;
  parts << "align=" + AlignmentName(format.alignment());
  parts << "margins=" + QStringList{Number(left), Number(format.rightMargin()), Number(format.textIndent()),
                                    Number(format.topMargin()), Number(format.bottomMargin())}
                            .join(',');
  if (format.lineHeightType() != QTextBlockFormat::SingleHeight) {
    parts << QString("line=%1:%2").arg(format.lineHeightType()).arg(Number(format.lineHeight()));
  }
  for (const QTextOption::Tab& tab : format.tabPositions()) {
    parts << QString("tab=%1:%2").arg(Number(tab.position)).arg(tab.type);
  }
  if (const QTextList* list = block.textList()) {
    const QTextListFormat listFormat = list->format();
    QString description = QString("list#%1 style=%2 indent=%3 item=%4")
                              .arg(lists.indexOf(list))
                              .arg(listFormat.style())
                              .arg(listFormat.indent())
                              .arg(list->itemNumber(block));
    // Qt's list styles are negative numbers falling from ListDisc (-1) to ListUpperRoman (-8), so
    // "<= ListDecimal" (-4) selects the numbered ones.
    if (listFormat.style() <= QTextListFormat::ListDecimal) description += " shown='" + list->itemText(block) + "'";
    parts << description;
  }
  return parts.join(' ');
}

}  // namespace

QStringList Summarize(const QTextDocument& document) {
  QStringList lines;
  QList<const QTextList*> lists;
  const QFont defaultFont = document.defaultFont();
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block.textList() && !lists.contains(block.textList())) lists.append(block.textList());
    lines << "block " + DescribeBlock(block, lists);
    // An empty block has no fragments, so its character format would otherwise go unnoticed.
    if (block.text().isEmpty()) lines << "  empty " + DescribeCharacter(block.charFormat(), defaultFont);
    QString lastRun;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.charFormat().isImageFormat()) {
        const QString picture = "  " + DescribePicture(document, fragment.charFormat().toImageFormat());
        // Neighbouring pictures of equal format form one fragment with one replacement character
        // for each, so the line is repeated per character.
        for (qsizetype i = fragment.text().count(QChar::ObjectReplacementCharacter); i > 0; --i) lines << picture;
        // Without this, text after a picture in the same format as the text before it would be
        // appended to the picture's line.
        lastRun.clear();
        continue;
      }
      const QString run = "  run " + DescribeCharacter(fragment.charFormat(), defaultFont) + " text=";
      // Fragments can differ in ways the description ignores, such as weights 600 and 700, which
      // are both "bold". Joining them keeps the summary independent of how the text is split.
      if (run == lastRun) {
        lines.last() += fragment.text();
      } else {
        lines << run + fragment.text();
        lastRun = run;
      }
    }
  }
  return lines;
}

QString Text(const QTextDocument& document) { return document.toRawText().replace(QChar::ParagraphSeparator, u'\n'); }

void ReadOrFail(const QByteArray& rtf, QTextDocument& document) {
  // A failed ASSERT leaves just this function. The caller carries on with whatever the document
  // holds.
  ASSERT_TRUE(Rtf::ReadDocument(rtf, document)) << rtf.left(200).toStdString();
}

namespace {
QByteArray Encode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a function
  // that returns one.
  EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
  return bytes;
}
}  // namespace

QByteArray EncodePng(const QImage& image) { return Encode(image, "png"); }
QByteArray EncodeJpeg(const QImage& image) { return Encode(image, "jpeg"); }

QImage SamplePicture(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The top left 3 by 3 pixels are transparent. Red rises to the right and green downwards, so
      // a mirrored or turned picture gives other pixels.
      const int alpha = (x < 3 && y < 3) ? 0 : 255;
      image.setPixel(x, y, qRgba(x * 255 / width, y * 255 / height, (x + y) % 256, alpha));
    }
  }
  return image;
}

// The body follows a closing brace directly and needs no leading space. Its own groups must
// balance, or the final brace would not end the document.
QByteArray WrapBody(const QByteArray& body) { return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}" + body + "}"; }

}  // namespace RtfTest
