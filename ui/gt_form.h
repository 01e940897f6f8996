#pragma once
// The base of every window of the program but the paragraph dialog and the step window: it
// shows itself in the user's language and translates itself again after a switch, and it can
// lend its menu bar to the main window and suspend its actions while it sits in a hidden tab.
// A form with a help topic names it once with SetHelpContext; F1 then opens it.
#include <QDialog>
#include <QPointer>

#include "ui/action_list.h"

class QMenuBar;
class QShortcut;

class TGTForm : public QDialog {
  Q_OBJECT

 public:
  explicit TGTForm(QWidget* owner = nullptr);
  ~TGTForm() override;

  // Puts every text into the newly chosen language; forms with texts of their own extend it.
  virtual void Retranslate();

  // The menu bar at the top of the form, or none.
  QMenuBar* MainMenu() const;
  // Shows the menu bar at the top of the form (taking it from the form that showed it) and
  // hides the one shown before.
  void SetMainMenu(QMenuBar* menu);

  // Remembers the current menu bar as the form's own.
  void SaveMenu();
  // Gives up the form's menu bar and returns it, for the main window to show.
  QMenuBar* DetachMenu();
  // Shows the form's own menu bar again.
  void AttachMenu();

  // The help topic F1 opens while the form is active; 0, the start, opens none. The first call
  // installs the key; later calls change the topic it opens.
  void SetHelpContext(int helpContext);
  int HelpContext() const { return helpContext_; }

  void SetActionList(TActionList* list);
  void SuspendActions();
  void ResumeActions();

 protected:
  // Translates the form; constructors call it once their controls are built. A form that does
  // not is translated when it is first polished, before it is shown.
  void TranslateComponent();

  bool event(QEvent* event) override;

 private:
  QPointer<QMenuBar> savedMenu_;
  QPointer<TActionList> actionList_;
  QShortcut* helpKey_ = nullptr;
  int helpContext_ = 0;
};
