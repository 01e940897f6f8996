#pragma once
// The explorer over a real formatted safe, logged in as Admin, shown on the offscreen platform
// with the keyboard focus in its list; every box answered by the scripted answerer.
#include <QStringList>
#include <memory>

#include "app/explorer/explorer.h"
#include "fileman/support/fileops_fixture.h"
#include "fileman/support/window_safe_fixture.h"

namespace ExplorerTesting {

class ExplorerTest : public FileManTesting::WindowSafeTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Shows the safe in the explorer, as the main window does after a mount.
  void Show();
  void FocusList();
  // Runs what the last steps queued (an editor's commit queues the rename, which queues nothing
  // further but may post repaints).
  static void Settle();
  // The names of the rows, top to bottom.
  QStringList ShownNames() const;
  // Selects exactly the rows with these names.
  void Select(const QStringList& names);
  int RowOf(const QString& name) const;

  std::unique_ptr<TExplorer> explorer;
};

}  // namespace ExplorerTesting
