#pragma once
// The viewer tabs of the main window: a tab bar at the bottom over a stack of pages, the first
// being the File Manager page the main window gives, every other one holding one viewer form.
// The main window places this widget where its pages go and implements TViewerTabOwner; the
// host does the rest in one place:
// - Secure View picks the viewer by kind from the registry, opens it in a tab (or modally, for
//   the kinds registered so) and writes the "Secure View" audit record once the viewer is open.
// - Open sends a folder row back to the main window and a file row to the file monitor; a
//   Secured file is refused.
// - Switching tabs lends the active viewer's menu bar to the main window and keeps only the
//   active page's shortcuts working: the main window's while the File Manager page shows, the
//   viewer's otherwise.
// - The File Manager tab never closes; a viewer tab closes only when its viewer agrees (the
//   editor asks about unsaved changes). A viewer that fails to open leaves no tab behind.
//
// Files: viewer_tab_host.cpp (tabs, pages, menus and shortcuts), secure_view.cpp (the Secure
// View and Open commands).
#include <QMap>
#include <QPointer>
#include <QWidget>

#include "viewers/tabs/viewer_registry.h"
#include "viewers/tabs/viewer_tab_owner.h"

class QStackedWidget;
class QTabBar;

class TViewerTabHost : public QWidget {
  Q_OBJECT

 public:
  // The File Manager page becomes the host's first page.
  TViewerTabHost(TViewerTabOwner& owner, QWidget* fileManagerPage, QWidget* parent = nullptr);
  ~TViewerTabHost() override;

  TViewerRegistry& Registry() { return registry_; }

  // Secure View of a row of the current folder's listing (secure_view.cpp).
  void SecureView(const TFileManRecord& row);
  // Open of a row of the current folder's listing (secure_view.cpp).
  void Open(const TFileManRecord& row);

  // Closes the viewer tab at the index; false when it is the File Manager tab or its viewer
  // refused.
  bool CloseTab(int index);
  // Closes every viewer tab, last first, and shows the File Manager page again. With
  // askViewers a viewer may refuse (unsaved text), which stops the run at its tab and returns
  // false; without, every viewer goes (before a format, once the user has been asked).
  bool CloseAllTabs(bool askViewers = true);

  // Puts the tab captions into the newly chosen language; the main window calls it from its
  // own Retranslate, after the viewers have translated themselves.
  void Retranslate();

  int TabCount() const;
  int CurrentIndex() const;
  void SelectTab(int index);
  // The viewer form of the tab; none for the File Manager tab.
  TGTForm* ViewerAt(int index) const;
  QWidget* PageAt(int index) const;

  QTabBar* TabBar;
  QStackedWidget* Pages;

 private:
  // Puts a viewer made by the entry into a new tab and shows it. Throws what the opener threw,
  // after removing the page and showing the page shown before.
  TGTForm* OpenInTab(const TViewerEntry& entry, const TViewerOpenRequest& request);
  void RunModal(const TViewerEntry& entry, const TViewerOpenRequest& request);
  void WriteSecureViewRecord(const QString& path);

  void TabBarCurrentChanged(int index);
  void TabBarTabSelecting(QWidget* leaving);
  void TabBarTabSelected(QWidget* page);
  void RemoveTab(int index);

  TViewerTabOwner& owner_;
  TViewerRegistry registry_;
  QWidget* fileManagerPage_;
  QPointer<QWidget> shownPage_;
};
