/*
 * Writes a complete PDF into a byte array. BuildPdf reserves object numbers from a Writer before
 * it has the bodies, so that objects can refer to each other in both directions, and puts each
 * body under its number once it is known. With a user password it first derives the file key,
 * which then seals every page drawing and outline title; without one the same path leaves them
 * clear. Finish lays the objects out in number order and adds the cross-reference table and
 * trailer.
 */
#include "viewers/support/pdf_builder.h"

#include <QCryptographicHash>
#include <functional>
#include <map>

namespace ViewerTesting {

namespace {

const unsigned char kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                    0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                    0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

// Encrypting and decrypting are the same operation, and the output is as long as the input. The
// key must not be empty, since its size is used as a divisor.
QByteArray Rc4(const QByteArray& key, const QByteArray& data) {
  unsigned char s[256];
  for (int i = 0; i < 256; ++i) s[i] = static_cast<unsigned char>(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 0xFF;
    std::swap(s[i], s[j]);
  }
  QByteArray out(data.size(), '\0');
  for (int n = 0, i = 0, j = 0; n < data.size(); ++n) {
    i = (i + 1) & 0xFF;
    j = (j + s[i]) & 0xFF;
    std::swap(s[i], s[j]);
    out[n] = static_cast<char>(data[n] ^ s[(s[i] + s[j]) & 0xFF]);
  }
  return out;
}

// Always returns 32 bytes: "owner" keeps its 5 and gets the first 27 of the padding, and a longer
// password is cut.
QByteArray Padded(const QByteArray& password) {
  QByteArray padded = password.left(32);
  padded.append(reinterpret_cast<const char*>(kPadding), 32 - padded.size());
  return padded;
}

QByteArray Md5(const QByteArray& data) { return QCryptographicHash::hash(data, QCryptographicHash::Md5); }

QByteArray Hex(const QByteArray& bytes) { return "<" + bytes.toHex() + ">"; }

// Numbers start at 1. Every reserved number must be given a body before Finish, otherwise its
// table entry would claim an object at offset 0.
class Writer {
 public:
  int Reserve() { return ++count_; }
  void Put(int number, const QByteArray& body) { bodies_[number] = body; }
  QByteArray Finish(int root, const QByteArray& trailerExtra) {
    QByteArray out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::map<int, qsizetype> offsets;
    for (const auto& [number, body] : bodies_) {
      // Recorded before the object is appended, so it points at the object's number. The header
      // takes 15 bytes, which makes 15 the offset of object 1.
      offsets[number] = out.size();
      out += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(count_ + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, because readers find entries by multiplication; hence
    // the ten-digit offset and the space before the newline. Entry 0 is the free one, so the table
    // and /Size hold one more than the objects.
    for (int number = 1; number <= count_; ++number)
      out += QByteArray::number(offsets[number]).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(count_ + 1) + " /Root " + QByteArray::number(root) + " 0 R " +
           trailerExtra + " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
  }

 private:
  int count_ = 0;
  std::map<int, QByteArray> bodies_;
};

}  // namespace

QByteArray BuildPdf(const PdfSpec& spec) {
  Writer writer;
  const int catalog = writer.Reserve();
  const int pagesNode = writer.Reserve();
  QList<int> pages;
  QList<int> contents;
  // Each page takes two numbers in a row: the first page is object 3 with its drawing in 4, the
  // second 5 and 6.
  for (int page = 0; page < spec.pages.size(); ++page) {
    pages.append(writer.Reserve());
    contents.append(writer.Reserve());
  }

  // A fixed identifier makes equal specs give equal bytes. It also goes into the file key, so the
  // trailer must carry the same value.
  const QByteArray id = Md5("kelvane test document");
  QByteArray fileKey;
  QByteArray encryptEntry;
  QByteArray trailerExtra = "/ID [" + Hex(id) + " " + Hex(id) + "]";
  if (!spec.userPassword.isEmpty()) {
    // The owner entry is the padded user password encrypted under a key made from the owner
    // password; 5 bytes are the 40 bits of the key.
    const QByteArray owner = Rc4(Md5(Padded("owner")).left(5), Padded(spec.userPassword));
    const qint32 permissions = -4;
    // The permissions enter the key low byte first: -4 becomes FC FF FF FF. The dictionary below
    // must state the same number.
    QByteArray p(4, '\0');
    for (int byte = 0; byte < 4; ++byte)
      p[byte] = static_cast<char>((static_cast<quint32>(permissions) >> (8 * byte)) & 0xFF);
    // A reader repeats this hash from the password typed in and the values in the file, so the
    // order of the parts is fixed.
    fileKey = Md5(Padded(spec.userPassword) + owner + p + id).left(5);
    const QByteArray user = Rc4(fileKey, QByteArray(reinterpret_cast<const char*>(kPadding), 32));
    // This dictionary is written unsealed, as a reader needs its strings before it can have a key.
    const int encrypt = writer.Reserve();
    writer.Put(encrypt, "<< /Filter /Standard /V 1 /R 2 /O " + Hex(owner) + " /U " + Hex(user) + " /P " +
                            QByteArray::number(permissions) + " >>");
    trailerExtra += " /Encrypt " + QByteArray::number(encrypt) + " 0 R";
  }
  // Strings and streams of an encrypted document are encrypted with a key of their object.
  auto seal = [&](int number, const QByteArray& data) {
    if (fileKey.isEmpty()) return data;
    // Five key bytes, three of the object number and two zero bytes for generation 0; ten bytes of
    // the hash are then used. Data must be sealed with the number of the object it is written in,
    // or it decrypts to garbage.
    QByteArray objectKey = fileKey;
    objectKey += static_cast<char>(number & 0xFF);
    objectKey += static_cast<char>((number >> 8) & 0xFF);
    objectKey += static_cast<char>((number >> 16) & 0xFF);
    objectKey += QByteArray(2, '\0');
    return Rc4(Md5(objectKey).left(10), data);
  };

  QByteArray kids;
  for (int page = 0; page < spec.pages.size(); ++page) {
    const QSizeF size = spec.pages[page];
    // The marker is a comment up to the end of its line, so it must not contain a line break. The
    // box leaves a margin of 10 on each side: a 612 x 792 page gets one of 592 x 772.
    const QByteArray drawing = "% " + spec.marker + "\n0.5 g 10 10 " + QByteArray::number(size.width() - 20) + " " +
                               QByteArray::number(size.height() - 20) + " re f\n";
    const QByteArray sealed = seal(contents[page], drawing);
    // The length is that of the sealed bytes, which are what stands between the stream keywords.
    writer.Put(contents[page],
               "<< /Length " + QByteArray::number(sealed.size()) + " >>\nstream\n" + sealed + "\nendstream");
    writer.Put(pages[page], "<< /Type /Page /Parent " + QByteArray::number(pagesNode) + " 0 R /MediaBox [0 0 " +
                                QByteArray::number(size.width()) + " " + QByteArray::number(size.height()) +
                                "] /Contents " + QByteArray::number(contents[page]) + " 0 R /Resources << >> >>");
    kids += QByteArray::number(pages[page]) + " 0 R ";
  }
  writer.Put(pagesNode, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(spec.pages.size()) + " >>");

  QByteArray outlineEntry;
  if (!spec.outline.isEmpty()) {
    const int root = writer.Reserve();
    // Writes the items of one level under parent; returns their object numbers.
    std::function<QList<int>(const QList<PdfOutlineItem>&, int)> level = [&](const QList<PdfOutlineItem>& items,
                                                                             int parent) {
      QList<int> numbers;
      // The whole level is numbered before any item is written, because an item names the sibling
      // after it.
      for (int item = 0; item < items.size(); ++item) numbers.append(writer.Reserve());
      for (int item = 0; item < items.size(); ++item) {
        const PdfOutlineItem& entry = items[item];
        QByteArray body = "<< /Title " + Hex(seal(numbers[item], entry.title.toLatin1())) + " /Parent " +
                          QByteArray::number(parent) + " 0 R";
        if (item > 0) body += " /Prev " + QByteArray::number(numbers[item - 1]) + " 0 R";
        if (item + 1 < items.size()) body += " /Next " + QByteArray::number(numbers[item + 1]) + " 0 R";
        // Pages count from 1 here and from 0 in the list. The number must not exceed the page
        // count.
        if (entry.page > 0) body += " /Dest [" + QByteArray::number(pages[entry.page - 1]) + " 0 R /Fit]";
        // Children are written under this item's number before the item itself, which needs their
        // first and last numbers. An empty list returns at once and ends the recursion.
        const QList<int> children = level(entry.children, numbers[item]);
        if (!children.isEmpty())
          body += " /First " + QByteArray::number(children.first()) + " 0 R /Last " +
                  QByteArray::number(children.last()) + " 0 R /Count " + QByteArray::number(children.size());
        writer.Put(numbers[item], body + " >>");
      }
      return numbers;
    };
    const QList<int> top = level(spec.outline, root);
    writer.Put(root, "<< /Type /Outlines /First " + QByteArray::number(top.first()) + " 0 R /Last " +
                         QByteArray::number(top.last()) + " 0 R /Count " + QByteArray::number(top.size()) + " >>");
    outlineEntry = " /Outlines " + QByteArray::number(root) + " 0 R";
  }
  // Written last because it needs the outline's number, yet it remains object 1.
  writer.Put(catalog, "<< /Type /Catalog /Pages " + QByteArray::number(pagesNode) + " 0 R" + outlineEntry + " >>");
  return writer.Finish(catalog, trailerExtra);
}

}  // namespace ViewerTesting
