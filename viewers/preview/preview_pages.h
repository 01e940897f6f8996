#pragma once
// The page area of the print preview: the pages of a document held as a PDF in memory, laid
// out by one of three scale modes. smScale shows the pages at the set scale, one row of Cols
// pages after another; smColsRows fits Rows x Cols pages into the window; smPageWidth makes one
// page as wide as the window. Rows, Cols and Scale are kept whatever the mode, so a later
// switch of mode uses them.
#include <QBuffer>
#include <QByteArray>
#include <QScrollArea>
#include <memory>

class QPdfDocument;

enum class TPreviewScaleMode { smScale, smColsRows, smPageWidth };

class TPreviewPages : public QScrollArea {
  Q_OBJECT

 public:
  explicit TPreviewPages(QWidget* parent = nullptr);
  ~TPreviewPages() override;

  // Replaces the pages. The PDF stays in memory only.
  void SetPages(const QByteArray& pdf);
  const QByteArray& Pages() const { return pdf_; }
  int PageCount() const;

  TPreviewScaleMode ScaleMode() const { return mode_; }
  void SetScaleMode(TPreviewScaleMode mode);
  // Percent.
  int Scale() const { return scale_; }
  void SetScale(int percent);
  int Rows() const { return rows_; }
  void SetRows(int rows);
  int Cols() const { return cols_; }
  void SetCols(int cols);

  // The size in pixels a page is shown at under the current mode.
  QSize ShownPageSize() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Sheet;
  void Relayout();

  QByteArray pdf_;
  QBuffer buffer_;
  std::unique_ptr<QPdfDocument> document_;
  Sheet* sheet_;
  TPreviewScaleMode mode_ = TPreviewScaleMode::smScale;
  int scale_ = 34;
  int rows_ = 1;
  int cols_ = 1;
};
