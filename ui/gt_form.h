#pragma once
// The base of every window of the program but the paragraph dialog and the step window: it
// shows itself in the user's language and translates itself again after a switch, and it can
// lend its menu bar to the main window and suspend its actions while it sits in a hidden tab.
#include <QDialog>
#include <QPointer>

#include "ui/action_list.h"

class QMenuBar;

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
};
