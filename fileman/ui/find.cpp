/*
 * Turns the typed criteria into one regular expression, collects the matching names in Results and
 * lists them. A search runs through ClearResults, SearchFolder and ShowResults in that order;
 * wildcard text is first converted by WildcardToRegExpr, while a regular expression is used as
 * typed. The list model is built on Results but is told its row count separately, so the two have
 * to be changed in step. FileMan must be set before a search or a double click, as both
 * dereference it.
 */
#include "fileman/ui/find.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "fileman/fileman.h"
#include "fileman/name_search.h"
#include "fileman/ui/column_fitter.h"
#include "fileman/ui/search_result_model.h"
#include "platform/wide_exception.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"
#include "ui/help_request.h"
#include "ui/run_handler.h"

namespace {

constexpr int kCriteriaMinimumWidth = 209;
constexpr int kResultsMinimumWidth = 434;
constexpr int kResultsMinimumHeight = 100;
const QString kEveryNameWithADot = QStringLiteral("*.*");

QCheckBox* MakeCheck(QWidget* parent, const char* name, const char* caption) {
  auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

}  // namespace

TfmFind::TfmFind(QWidget* owner)
    : TGTForm(owner),
      edFilename(new QLineEdit(this)),
      edLocation(new QLineEdit(this)),
      cbRecursive(MakeCheck(this, "cbRecursive", N_("Search in Subfolders"))),
      cbCaseSensitive(MakeCheck(this, "cbCaseSensitive", N_("Case Sensitive"))),
      cbRegex(MakeCheck(this, "cbRegex", N_("Use Regular Expressions"))),
      Button1(new QPushButton(N_("Search"), this)),
      btClear(new QPushButton(N_("Clear"), this)),
      ResultView(new QTreeView(this)),
      model_(new TSearchResultModel(Results, this)),
      columns_(nullptr) {
  setObjectName(QStringLiteral("fmFind"));
  setWindowTitle(N_("Search Results"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  edFilename->setObjectName(QStringLiteral("edFilename"));
  edLocation->setObjectName(QStringLiteral("edLocation"));
  Button1->setObjectName(QStringLiteral("Button1"));
  btClear->setObjectName(QStringLiteral("btClear"));
  // Enter in one of the edit fields starts the search.
  Button1->setDefault(true);

  auto* criteria = new QWidget(this);
  auto* options = new QGroupBox(N_("Options"), criteria);
  auto* optionBoxes = new QVBoxLayout(options);
  for (QCheckBox* box : {cbRecursive, cbCaseSensitive, cbRegex}) optionBoxes->addWidget(box);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button1);
  buttons->addWidget(btClear);
  auto* heading = new QLabel(N_("Search by any or all of the criteria below."), criteria);
  heading->setWordWrap(true);
  auto* criteriaLayout = new QVBoxLayout(criteria);
  criteriaLayout->addWidget(heading);
  criteriaLayout->addWidget(new QLabel(N_("All or part of the filename:"), criteria));
  criteriaLayout->addWidget(edFilename);
  criteriaLayout->addWidget(new QLabel(N_("Look in:"), criteria));
  criteriaLayout->addWidget(edLocation);
  criteriaLayout->addWidget(options);
  criteriaLayout->addLayout(buttons);
  criteriaLayout->addStretch();
  // At least this wide, and wider where the texts of the language need it: a fixed minimum
  // width on the panel itself would hide what its texts ask for.
  criteriaLayout->addItem(new QSpacerItem(kCriteriaMinimumWidth, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));

  ResultView->setObjectName(QStringLiteral("ResultView"));
  ResultView->setModel(model_);
  ResultView->setRootIsDecorated(false);
  ResultView->setUniformRowHeights(true);
  ResultView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ResultView->setSelectionBehavior(QAbstractItemView::SelectRows);
  ResultView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ResultView->setMinimumSize(kResultsMinimumWidth, kResultsMinimumHeight);
  // Made here and not in the initialiser list, because the view has no columns until its model is
  // set.
  columns_ = new TColumnFitter(ResultView, TSearchResultModel::colName);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->addWidget(criteria);
  splitter->addWidget(ResultView);
  // Extra width goes to the result list, and the criteria panel keeps its size.
  splitter->setStretchFactor(1, 1);
  splitter->setChildrenCollapsible(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splitter);

  ConnectHandler(Button1, &QPushButton::clicked, this, &TfmFind::Button1Click);
  ConnectHandler(btClear, &QPushButton::clicked, this, &TfmFind::btClearClick);
  // The clicked index is not passed on; the handler works from the selection instead.
  ConnectHandler(ResultView, &QTreeView::doubleClicked, this, &TfmFind::ResultViewDblClick);
  SetHelpContext(kFindHelpContext);
  TranslateComponent();
}

TfmFind::~TfmFind() = default;

// Plain characters are gathered and escaped as a run, and each wildcard in between adds its own
// expression: "a?b*.txt" becomes "a.{1}b.*?\.txt". The result has no anchors for the start or end
// of the name.
QString TfmFind::WildcardToRegExpr(const QString& pattern) {
  QString expression;
  QString literal;
  // Escaping whole runs keeps a character that takes two QChars together; escaped one QChar at a
  // time, the pair would be split by a backslash.
  const auto flushLiteral = [&] {
    expression += QRegularExpression::escape(literal);
    literal.clear();
  };
  for (const QChar character : pattern) {
    if (character == u'\\') continue;
    if (character == u'*' || character == u'?') {
      flushLiteral();
      expression += character == u'*' ? QStringLiteral(".*?") : QStringLiteral(".{1}");
    } else {
      literal += character;
    }
  }
  flushLiteral();
  // Empty for an empty pattern or one of backslashes alone. The nested call ends at once, since
  // "*.*" gives ".*?\..*?", which is not empty and asks for a dot in the name.
  return expression.isEmpty() ? WildcardToRegExpr(kEveryNameWithADot) : expression;
}

void TfmFind::Retranslate() {
  TGTForm::Retranslate();
  // The view does not notice a change of language by itself; this makes it fetch the header texts
  // of all columns again, and the widths are then fitted to them.
  model_->headerDataChanged(Qt::Horizontal, 0, TSearchResultModel::kColumnCount - 1);
  columns_->Fit();
}

// Defaults for empty fields are written into the fields themselves, so the user sees what was
// searched for and where.
void TfmFind::Button1Click() {
  // A regular expression that is empty matches every name; an empty wildcard pattern does not.
  if (edFilename->text().isEmpty() && !cbRegex->isChecked()) edFilename->setText(kEveryNameWithADot);
  if (edLocation->text().isEmpty()) edLocation->setText(QStringLiteral("/"));
  const QString expression = cbRegex->isChecked() ? edFilename->text() : WildcardToRegExpr(edFilename->text());
  // Comes before SearchFolder, which throws on an invalid expression. ShowResults is then never
  // reached, and the list stays empty instead of showing the hits of the search before.
  ClearResults();
  SearchFolder(edLocation->text(), expression, cbRecursive->isChecked(), cbCaseSensitive->isChecked());
  ShowResults();
}

void TfmFind::SearchFolder(const QString& folder, const QString& expression, bool recursive, bool caseSensitive) {
  const QRegularExpression matcher(
      expression, caseSensitive ? QRegularExpression::NoPatternOption : QRegularExpression::CaseInsensitiveOption);
  // Checked before the first folder is listed, so a wrong expression gives one error and no
  // partial results.
  if (!matcher.isValid()) {
    throw EWideException(
        FillPlaceholders(Translation::Translate("Invalid regular expression:\n%s"), {matcher.errorString()})
            .toStdU16String());
  }
  // Errors met on the way go to the callback, which shows them, instead of ending the search; the
  // hits are added to Results.
  SearchNames(*FileMan, folder, matcher, recursive, Results,
              [](std::exception_ptr error) { ShowHandlerException(error); });
}

// The row count drops to zero before Results is emptied, so the view cannot ask for a row that is
// already gone.
void TfmFind::ClearResults() {
  model_->SetRowCount(0);
  Results.clear();
  columns_->Fit();
}

// The reverse order of ClearResults: Results is complete before the model announces its rows. The
// model gets FileMan here because it was still null in the constructor.
void TfmFind::ShowResults() {
  model_->SetFileMan(FileMan);
  model_->SetRowCount(Results.size());
  columns_->Fit();
}

void TfmFind::ResultViewDblClick() {
  const QModelIndexList selected = ResultView->selectionModel()->selectedRows();
  if (selected.isEmpty()) return;
  // Several rows can be selected, and selectedRows promises no order, so the topmost is looked
  // for: with rows 5 and 2 selected, the folder of row 2 is opened.
  const auto first = std::min_element(selected.begin(), selected.end(),
                                      [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  // The view does not sort, so the row number is the index in Results.
  FileMan->ChangeDir(Results[static_cast<size_t>(first->row())].Folder);
}

// edLocation is left as it is, so the next search starts from the same folder.
void TfmFind::btClearClick() {
  edFilename->clear();
  for (QCheckBox* box : {cbRecursive, cbCaseSensitive, cbRegex}) box->setChecked(false);
  ClearResults();
}

// Closing may also pass through reject(), which clears again; the second time changes nothing,
// since the fields and Results are already empty.
void TfmFind::closeEvent(QCloseEvent* event) {
  btClearClick();
  TGTForm::closeEvent(event);
}

void TfmFind::reject() {
  btClearClick();
  TGTForm::reject();
}
