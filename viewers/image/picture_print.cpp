#include "viewers/image/picture_print.h"

#include <QDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "ui/core/translation.h"
#include "ui/message_box.h"
#include "ui/run_handler.h"
#include "viewers/image/memory_print.h"

void PaintPictureOnPage(const QImage& picture, QPainter& painter, const QRect& pageArea) {
  if (picture.isNull() || pageArea.isEmpty()) return;
  QSize size = picture.size();
  if (size.width() > pageArea.width() || size.height() > pageArea.height())
    size.scale(pageArea.size(), Qt::KeepAspectRatio);
  const QRect target(pageArea.x() + (pageArea.width() - size.width()) / 2,
                     pageArea.y() + (pageArea.height() - size.height()) / 2, size.width(), size.height());
  painter.drawImage(target, picture);
}

bool PrintPicture(const QImage& picture, const QString& title, QWidget* parent) {
  QPrinter& printer = CurrentPrinter();
  std::unique_ptr<QPrintDialog> dialog(NewPrintDialog(printer, true, parent));
  dialog->setMinMax(1, 1);
  printer.setFromTo(1, 1);
  if (dialog->exec() != QDialog::Accepted) return false;
  const QByteArray pdf = RenderPagesToPdf(
      printer, 1, [&](int, QPainter& painter, const QRect& area) { PaintPictureOnPage(picture, painter, area); });
  const QString failure = SendPdfToPrinter(pdf, printer, title);
  if (!failure.isEmpty())
    WideMessageDlg(Translation::Translate("Failed to Print the document!"), DialogType::Error, DialogButton::OK, 0);
  return true;
}

void PreviewPicture(const QImage& picture, const QString& title, QWidget* parent) {
  // The preview draws into memory; its Print button takes the same road as the viewer's.
  QDialog window(parent);
  window.setObjectName(QStringLiteral("fmPreview"));
  window.setWindowTitle(Translation::Translate("Print preview"));
  auto* preview = new QPrintPreviewWidget(&CurrentPrinter(), &window);
  preview->setObjectName(QStringLiteral("Preview"));
  auto* print = new QPushButton(Translation::Translate("Print"), &window);
  print->setObjectName(QStringLiteral("tbPrint"));
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(print, 0, Qt::AlignLeft);
  layout->addWidget(preview, 1);
  ConnectHandler(preview, &QPrintPreviewWidget::paintRequested, &window, [&](QPrinter* printer) {
    QPainter painter(printer);
    PaintPictureOnPage(picture, painter, painter.viewport());
  });
  ConnectHandler(print, &QPushButton::clicked, &window, [&] {
    if (PrintPicture(picture, title, &window)) window.accept();
  });
  window.resize(640, 560);
  window.exec();
}
