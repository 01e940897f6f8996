// RTF as the editor reads it: the input is read into a document, which is written back and read
// again. The writer must give 7-bit ASCII that reads back to the same text, whatever the reader
// made of the input.
#include <QGuiApplication>
#include <QTextDocument>
#include <algorithm>

#include "format_fuzz.h"
#include "ui/rtf/rtf.h"

namespace Kelvane::Testing {
namespace {

// Pictures need a QGuiApplication; no window is ever shown.
void EnsureApplication() {
  if (QGuiApplication::instance()) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "fuzz_rtf";
  static char* argv[] = {name, nullptr};
  static QGuiApplication application(argc, argv);
}

}  // namespace

void RunFormatFuzzInput(std::span<const uint8_t> input) {
  EnsureApplication();
  QTextDocument document;
  (void)Rtf::ReadDocument(QByteArray(reinterpret_cast<const char*>(input.data()), static_cast<qsizetype>(input.size())),
                          document);
  const QByteArray written = Rtf::WriteDocument(document);
  RequireFuzz(std::all_of(written.begin(), written.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }),
              "the writer gave a byte beyond ASCII");
  QTextDocument again;
  RequireFuzz(Rtf::ReadDocument(written, again), "the written document does not read as RTF");
  RequireFuzz(again.toRawText() == document.toRawText(), "the written document reads back to other text");
}

}  // namespace Kelvane::Testing
