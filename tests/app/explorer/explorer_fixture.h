#pragma once
// The explorer over a real formatted safe, logged in as Admin, shown on the offscreen platform
// with the keyboard focus in its list; every box answered by the scripted answerer.
#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/explorer/explorer.h"
#include "fileman/support/fileops_fixture.h"
#include "fileman/support/window_safe_fixture.h"

namespace ExplorerTesting {

// Bytes that differ from position to position and with the seed.
inline std::vector<uint8_t> Bytes(size_t size, uint8_t seed) { return FileManTesting::Pattern(size, seed); }

// Runs the step on the modal window of that type once it is the active modal window, however
// many turns of the event loop come before (a key with modifiers takes a few).
template <typename Window>
void WhenModalAppears(std::function<void(Window&)> step) {
  ++ModalWatchdog::ExpectedModals();
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, step] {
    auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
    if (!window) return;
    poll->stop();
    poll->deleteLater();
    --ModalWatchdog::ExpectedModals();
    step(*window);
  });
  poll->start();
}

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
