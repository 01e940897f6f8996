/*
 * Builds one explorer window for each test, hands it the file manager and finds its rows by their
 * shown names. SetUp logs in and creates the widget; Show must follow before there are rows to
 * select, unless a test calls SetFileMan itself. Select looks up each name in the model's present
 * order, so it works after any sort.
 */
#include "app/explorer/explorer_fixture.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QTest>

#include "app/explorer/file_list_model.h"

namespace ExplorerTesting {

void ExplorerTest::SetUp() {
  WindowSafeTest::SetUp();
  LogInAs(TAccessLevel::Admin);
  explorer = std::make_unique<TExplorer>();
  explorer->resize(900, 600);
}

void ExplorerTest::TearDown() {
  // The explorer was handed fileMan as a bare pointer, so it goes before the base fixture is torn
  // down.
  explorer.reset();
  WindowSafeTest::TearDown();
}

void ExplorerTest::Show() {
  explorer->SetFileMan(fileMan.get());
  explorer->show();
  explorer->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(explorer.get()));
  FocusList();
}

void ExplorerTest::FocusList() {
  explorer->activateWindow();
  explorer->FileView->CurrentView()->setFocus();
  QApplication::processEvents();
}

void ExplorerTest::Settle() {
  for (int round = 0; round < 3; ++round) {
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
  }
}

QStringList ExplorerTest::ShownNames() const {
  QStringList names;
  const TFileListModel* model = explorer->Model;
  for (int row = 0; row < model->rowCount(); ++row) names.append(model->index(row, 0).data().toString());
  return names;
}

int ExplorerTest::RowOf(const QString& name) const { return static_cast<int>(ShownNames().indexOf(name)); }

void ExplorerTest::Select(const QStringList& names) {
  QItemSelectionModel* selection = explorer->FileView->Selection;
  selection->clearSelection();
  for (const QString& name : names) {
    const int row = RowOf(name);
    ASSERT_GE(row, 0) << name.toStdString();
    selection->select(explorer->Model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves the current row only, so the rows selected earlier in the loop stay selected.
    selection->setCurrentIndex(explorer->Model->index(row, 0), QItemSelectionModel::NoUpdate);
  }
}

}  // namespace ExplorerTesting
