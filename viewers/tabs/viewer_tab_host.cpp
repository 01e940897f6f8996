/*
 * Keeps a tab bar and a page stack together by storing each page's pointer in its tab's data,
 * since tabs can be dragged and their indexes need not match the stack's. A change of the current
 * tab drives the rest: the page in shownPage_ is left first, which gives the main form its menu
 * back and suspends the page's actions, then the new page is shown, lends its menu and resumes its
 * actions. Viewers are owned by their pages, so deleting a page deletes its viewer.
 */
#include "viewers/tabs/viewer_tab_host.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "ui/core/translation.h"
#include "ui/gt_form.h"
#include "ui/run_handler.h"

namespace {

// An index out of range gives an empty QVariant and so a null page, which lets PageAt and its
// callers take any index.
QWidget* PageOfData(const QVariant& data) { return qobject_cast<QWidget*>(data.value<QObject*>()); }

}  // namespace

TViewerTabHost::TViewerTabHost(TViewerTabOwner& owner, QWidget* fileManagerPage, QWidget* parent)
    : QWidget(parent),
      TabBar(new QTabBar(this)),
      Pages(new QStackedWidget(this)),
      owner_(owner),
      fileManagerPage_(fileManagerPage) {
  setObjectName(QStringLiteral("ViewerTabHost"));
  TabBar->setObjectName(QStringLiteral("TabBar"));
  Pages->setObjectName(QStringLiteral("Pages"));
  TabBar->setShape(QTabBar::RoundedSouth);
  TabBar->setMovable(true);
  TabBar->setTabsClosable(true);
  TabBar->setExpanding(false);
  TabBar->setDocumentMode(true);

  Pages->addWidget(fileManagerPage_);
  const int first = TabBar->addTab(QString());
  TabBar->setTabData(first, QVariant::fromValue<QObject*>(fileManagerPage_));
  // The style decides on which side the close button sits, so both sides are cleared.
  TabBar->setTabButton(first, QTabBar::RightSide, nullptr);
  TabBar->setTabButton(first, QTabBar::LeftSide, nullptr);
  // Set by hand: adding the first tab made it current before currentChanged was connected below.
  shownPage_ = fileManagerPage_;

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Pages, 1);
  layout->addWidget(TabBar);

  Retranslate();
  ConnectHandler(TabBar, &QTabBar::currentChanged, this, &TViewerTabHost::TabBarCurrentChanged);
  ConnectHandler(TabBar, &QTabBar::tabCloseRequested, this, [this](int index) { CloseTab(index); });
}

TViewerTabHost::~TViewerTabHost() {
  // The main window may be going already: the viewers go without touching its menu or actions.
  // A menu a viewer lent goes with the viewer.
  TabBar->blockSignals(true);
  for (int index = TabBar->count() - 1; index >= 0; --index) {
    QWidget* page = PageAt(index);
    if (page != fileManagerPage_) delete page;
  }
}

void TViewerTabHost::Retranslate() {
  for (int index = 0; index < TabBar->count(); ++index) {
    if (PageAt(index) == fileManagerPage_) {
      TabBar->setTabText(index, Translation::Translate(N_("File Manager")));
      TabBar->setTabToolTip(index, TabBar->tabText(index));
    } else if (TGTForm* viewer = ViewerAt(index)) {
      TabBar->setTabText(index, viewer->windowTitle());
    }
  }
}

int TViewerTabHost::TabCount() const { return TabBar->count(); }
int TViewerTabHost::CurrentIndex() const { return TabBar->currentIndex(); }
void TViewerTabHost::SelectTab(int index) { TabBar->setCurrentIndex(index); }

QWidget* TViewerTabHost::PageAt(int index) const { return PageOfData(TabBar->tabData(index)); }

TGTForm* TViewerTabHost::ViewerAt(int index) const {
  QWidget* page = PageAt(index);
  if (!page || page == fileManagerPage_) return nullptr;
  // OpenInTab puts the viewer directly under the page; looking no deeper keeps a form nested
  // inside the viewer from being taken for it.
  return page->findChild<TGTForm*>(QString(), Qt::FindDirectChildrenOnly);
}

TGTForm* TViewerTabHost::OpenInTab(const TViewerEntry& entry, const TViewerOpenRequest& request) {
  const int remembered = TabBar->currentIndex();
  // The page comes first because the opener needs an owner, but the tab is added only after the
  // opener succeeds, so a failure has no tab to undo.
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("ViewerPage"));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  Pages->addWidget(page);
  std::unique_ptr<TGTForm> viewer;
  try {
    viewer = entry.open(request, page);
  } catch (...) {
    viewer.reset();
    delete page;
    TabBar->setCurrentIndex(remembered);
    // Selecting the tab that is already current emits no signal, so the stack is set back
    // directly.
    if (QWidget* shown = PageAt(remembered)) Pages->setCurrentWidget(shown);
    throw;
  }
  TGTForm* form = viewer.release();
  // Ownership passes from the unique_ptr to the page here. Qt::Widget embeds the form instead of
  // leaving it a window, and since setParent hides a widget, show() is needed below.
  form->setParent(page, Qt::Widget);
  layout->addWidget(form);
  const int index = TabBar->addTab(form->windowTitle());
  TabBar->setTabData(index, QVariant::fromValue<QObject*>(page));
  TabBar->setTabToolTip(index, request.row.Name);
  form->show();
  // Selected last, because the handler of currentChanged looks up the tab's data and the form
  // under the page.
  TabBar->setCurrentIndex(index);
  return form;
}

// Going from viewer A to viewer B, the main form takes its menu back, A is suspended, B's page is
// shown, B's menu is lent and B resumes. The main form's actions stay suspended throughout, since
// they are resumed only for the File Manager page. An index of -1 falls back to that page.
void TViewerTabHost::TabBarCurrentChanged(int index) {
  TabBarTabSelecting(shownPage_);
  QWidget* page = index >= 0 ? PageAt(index) : nullptr;
  if (!page) page = fileManagerPage_;
  TabBarTabSelected(page);
}

void TViewerTabHost::TabBarTabSelecting(QWidget* leaving) {
  TGTForm& mainForm = owner_.MainForm();
  mainForm.AttachMenu();
  TGTForm* viewer = leaving && leaving != fileManagerPage_
                        ? leaving->findChild<TGTForm*>(QString(), Qt::FindDirectChildrenOnly)
                        : nullptr;
  if (viewer) {
    viewer->SuspendActions();
  } else {
    mainForm.SuspendActions();
  }
}

void TViewerTabHost::TabBarTabSelected(QWidget* page) {
  TGTForm& mainForm = owner_.MainForm();
  Pages->setCurrentWidget(page);
  shownPage_ = page;
  if (page == fileManagerPage_) {
    mainForm.ResumeActions();
    return;
  }
  if (auto* viewer = page->findChild<TGTForm*>(QString(), Qt::FindDirectChildrenOnly)) {
    mainForm.SetMainMenu(viewer->DetachMenu());
    viewer->ResumeActions();
  }
}

bool TViewerTabHost::CloseTab(int index) {
  QWidget* page = PageAt(index);
  if (!page || page == fileManagerPage_) return false;
  // close() returns false when the viewer refuses; its tab and page are then left as they were.
  if (TGTForm* viewer = ViewerAt(index); viewer && !viewer->close()) return false;
  RemoveTab(index);
  return true;
}

void TViewerTabHost::RemoveTab(int index) {
  QWidget* page = PageAt(index);
  if (TabBar->currentIndex() == index) {
    // Leave the page first, so that the main window has its menu back before the viewer goes.
    TabBar->setCurrentIndex(index > 0 ? index - 1 : 0);
  }
  TabBar->removeTab(index);
  Pages->removeWidget(page);
  // Deleted last, as removing a tab can itself change the current one, and that handler still
  // looks at the page being left.
  delete page;
}

bool TViewerTabHost::CloseAllTabs(bool askViewers) {
  // Going from last to first keeps the indexes still to be visited valid as tabs are removed. When
  // a viewer refuses, those closed before it stay closed.
  for (int index = TabBar->count() - 1; index >= 0; --index) {
    QWidget* page = PageAt(index);
    if (!page || page == fileManagerPage_) continue;
    if (askViewers) {
      TGTForm* viewer = ViewerAt(index);
      if (viewer && !viewer->close()) {
        SelectTab(index);
        return false;
      }
    }
    RemoveTab(index);
  }
  // The File Manager tab is looked up by its page, as dragging may have moved it from index 0.
  for (int index = 0; index < TabBar->count(); ++index) {
    if (PageAt(index) == fileManagerPage_) SelectTab(index);
  }
  return true;
}
