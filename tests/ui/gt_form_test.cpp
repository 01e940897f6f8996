/*
 * Exercises a form derived from TGTForm: translating its texts, lending its menu bar to another
 * form, putting action shortcuts away and answering F1. A sample form carries the texts, and
 * TextsOf reads them back as one value, so a whole language is compared in one step. The
 * translation tests first choose the language through Translation and then build, show or
 * retranslate the form. Language and help handler are global state: tests that depend on a
 * language choose it themselves, and the help tests put the previous handler back.
 */
#include "ui/gt_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

#include "platform/wide_exception.h"
#include "ui/core/translation.h"
#include "ui/form_translator.h"
#include "ui/help_request.h"
#include "ui/support/window_test.h"

namespace {

// A form with a text of every kind the translator handles, each a message id of the catalogue.
class TextsForm : public TGTForm {
 public:
  // With false the form keeps its raw message ids, so a test can look at it, or mark widgets as
  // ignored, before the first translation.
  explicit TextsForm(bool translateInConstructor = true) {
    // N_ hands the message id back unchanged; the translation comes with a later pass. Built with
    // false under German, the button still reads "Cancel".
    setWindowTitle(N_("Set language"));
    auto* layout = new QVBoxLayout(this);
    label = new QLabel(N_("Select your preferred language"), this);
    button = new QPushButton(N_("Cancel"), this);
    button->setToolTip(N_("Warning"));
    group = new QGroupBox(N_("Information"), this);
    edit = new QLineEdit(this);
    // This content equals a message id that does have a German text, so a pass that wrongly
    // touched typed text would turn it into "Abbrechen" and be noticed.
    edit->setText(QStringLiteral("Cancel"));  // typed by the user
    edit->setPlaceholderText(N_("Error"));
    tabs = new QTabWidget(this);
    tabs->addTab(new QWidget, N_("Confirm"));
    list = new QListWidget(this);
    list->addItem(N_("OK"));
    combo = new QComboBox(this);
    combo->addItem(N_("Cancel"));
    tree = new QTreeWidget(this);
    tree->setHeaderLabels({N_("Warning"), N_("Error")});
    // No tool tip is set here, so Qt derives one from the caption without its mnemonic: "&Help"
    // gives "Help". The next action has a tool tip of its own, which needs translating separately.
    action = new QAction(N_("&Help"), this);
    action->setStatusTip(N_("Information"));
    actionWithHint = new QAction(N_("OK"), this);
    actionWithHint->setToolTip(N_("Confirm"));
    menuBar = new QMenuBar(this);
    menu = menuBar->addMenu(N_("&Help"));
    menu->addAction(action);
    for (QWidget* widget : std::initializer_list<QWidget*>{label, button, group, edit, tabs, list, combo, tree}) {
      layout->addWidget(widget);
    }
    layout->setMenuBar(menuBar);
    // Comes last, when the children exist and hold their ids; a widget created after this call
    // would miss the pass.
    if (translateInConstructor) {
      TranslateComponent();
    }
  }

  // Plain pointers to objects the form owns through Qt's parent tree (the menu through its menu
  // bar). They dangle once the form is destroyed.
  QLabel* label;
  QPushButton* button;
  QGroupBox* group;
  QLineEdit* edit;
  QTabWidget* tabs;
  QListWidget* list;
  QComboBox* combo;
  QTreeWidget* tree;
  QAction* action;
  QAction* actionWithHint;
  QMenuBar* menuBar;
  QMenu* menu;
};

// A snapshot of the fifteen translatable texts. TextsOf and both expected values fill it by
// position, so a new member must go into the same place in all three, and into PrintTo. The text
// typed into the edit is left out because it must not change.
struct Texts {
  QString title, label, button, buttonHint, group, placeholder, tab, listItem, comboItem, header0, header1, action,
      actionStatus, actionHint, menu;
  bool operator==(const Texts&) const = default;
};

// Reads only the first tab, list item and combo item, which the constructor of TextsForm creates;
// item(0) of an empty list would be null.
Texts TextsOf(const TextsForm& form) {
  return {form.windowTitle(),
          form.label->text(),
          form.button->text(),
          form.button->toolTip(),
          form.group->title(),
          form.edit->placeholderText(),
          form.tabs->tabText(0),
          form.list->item(0)->text(),
          form.combo->itemText(0),
          form.tree->headerItem()->text(0),
          form.tree->headerItem()->text(1),
          form.action->text(),
          form.action->statusTip(),
          form.actionWithHint->toolTip(),
          form.menu->title()};
}

// These are the message ids themselves, so the same value describes a form shown in English and
// one switched back to it.
const Texts kEnglish{"Set language", "Select your preferred language",
                     "Cancel",       "Warning",
                     "Information",  "Error",
                     "Confirm",      "OK",
                     "Cancel",       "Warning",
                     "Error",        "&Help",
                     "Information",  "Confirm",
                     "&Help"};
// Group title, status tip and list item read the same in both languages; the other twelve texts
// differ and show that a pass reached them.
const Texts kGerman{"Sprache einstellen",
                    "Wählen Sie Ihre bevorzugte Sprache",
                    "Abbrechen",
                    "Warnung",
                    "Information",
                    "Fehler",
                    "Bestätigen",
                    "OK",
                    "Abbrechen",
                    "Warnung",
                    "Fehler",
                    "&Hilfe",
                    "Information",
                    "Bestätigen",
                    "&Hilfe"};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// Texts. Without it a failed comparison would print raw bytes instead of the texts.
void PrintTo(const Texts& texts, std::ostream* out) {
  for (const QString* text : {&texts.title, &texts.label, &texts.button, &texts.buttonHint, &texts.group,
                              &texts.placeholder, &texts.tab, &texts.listItem, &texts.comboItem, &texts.header0,
                              &texts.header1, &texts.action, &texts.actionStatus, &texts.actionHint, &texts.menu}) {
    *out << '"' << text->toStdString() << "\" ";
  }
}

using GTFormTest = WindowTest;

// One form goes from English to German and back. The way back needs the message ids, which the
// visible German texts no longer show, so the form has to remember them.
TEST_F(GTFormTest, SwitchesAnOpenFormToGermanAndBackWithoutRecreatingIt) {
  Translation::UseLanguage(QStringLiteral("en"));
  TextsForm form;
  form.show();
  EXPECT_EQ(TextsOf(form), kEnglish);

  Translation::UseLanguage(QStringLiteral("de"));
  form.Retranslate();
  EXPECT_EQ(TextsOf(form), kGerman);
  EXPECT_EQ(form.edit->text(), QStringLiteral("Cancel"));  // what the user typed stays

  Translation::UseLanguage(QStringLiteral("en"));
  form.Retranslate();
  EXPECT_EQ(TextsOf(form), kEnglish);
  EXPECT_TRUE(form.isVisible());
}

// The second pass meets texts that are already German; it must not take "Abbrechen" for a new
// message id.
TEST_F(GTFormTest, IsCreatedInTheCurrentLanguageAndUnchangedByASecondPass) {
  Translation::UseLanguage(QStringLiteral("de"));
  TextsForm form;
  EXPECT_EQ(TextsOf(form), kGerman);
  form.Retranslate();
  EXPECT_EQ(TextsOf(form), kGerman);
}

// Showing the form makes up for the missing TranslateComponent call. The check before show()
// proves that nothing was translated earlier.
TEST_F(GTFormTest, TranslatesAFormThatNeverAskedBeforeItIsShown) {
  Translation::UseLanguage(QStringLiteral("de"));
  TextsForm form(false);
  EXPECT_EQ(form.button->text(), QStringLiteral("Cancel"));
  form.show();
  EXPECT_EQ(TextsOf(form), kGerman);
}

// A text set between two passes replaces the remembered id. The label therefore returns to "Error"
// in English, not to "Select your preferred language", with which it was built.
TEST_F(GTFormTest, TakesATextTheProgramSetAsItsNewMessageId) {
  Translation::UseLanguage(QStringLiteral("de"));
  TextsForm form;
  form.label->setText(QStringLiteral("Error"));
  form.Retranslate();
  EXPECT_EQ(form.label->text(), QStringLiteral("Fehler"));
  Translation::UseLanguage(QStringLiteral("en"));
  form.Retranslate();
  EXPECT_EQ(form.label->text(), QStringLiteral("Error"));
}

// The marks must be in place before the first pass, hence the form built with false. The unmarked
// label shows that the pass did run.
TEST_F(GTFormTest, LeavesTextsMarkedAsIgnored) {
  Translation::UseLanguage(QStringLiteral("de"));
  TextsForm form(false);
  IgnoreTranslation(form.list);
  IgnoreTranslation(form.button);
  form.Retranslate();
  EXPECT_EQ(form.list->item(0)->text(), QStringLiteral("OK"));
  EXPECT_EQ(form.button->text(), QStringLiteral("Cancel"));
  EXPECT_EQ(form.label->text(), kGerman.label);
}

// If a pass stored the derived tool tip as one of its own, Qt would stop deriving it, and it would
// still read "Hilfe" after the caption became "Cancel".
TEST_F(GTFormTest, LeavesAnActionHintDerivedFromItsCaptionFollowingTheCaption) {
  Translation::UseLanguage(QStringLiteral("de"));
  TextsForm form;
  EXPECT_EQ(form.action->toolTip(), QStringLiteral("Hilfe"));
  form.action->setText(QStringLiteral("Cancel"));
  form.Retranslate();
  EXPECT_EQ(form.action->toolTip(), QStringLiteral("Abbrechen"));
}

// The viewer lives on the heap so that it can be destroyed while the main form still exists. Both
// forms save their menu before any bar moves; AttachMenu later brings back the saved one.
TEST_F(GTFormTest, LendsItsMenuToAnotherFormAndTakesItBack) {
  auto viewer = std::make_unique<TextsForm>();
  TextsForm main;
  viewer->SaveMenu();
  main.SaveMenu();
  main.show();
  QMenuBar* viewerMenu = viewer->menuBar;
  QMenuBar* mainMenu = main.menuBar;

  // DetachMenu leaves the viewer without a main menu and hands over the bar itself, not a copy.
  // The main form then hides its own bar but keeps it.
  main.SetMainMenu(viewer->DetachMenu());
  EXPECT_EQ(viewer->MainMenu(), nullptr);
  EXPECT_EQ(main.MainMenu(), viewerMenu);
  EXPECT_TRUE(viewerMenu->isVisible());
  EXPECT_FALSE(mainMenu->isVisible());

  main.AttachMenu();
  EXPECT_EQ(main.MainMenu(), mainMenu);
  EXPECT_TRUE(mainMenu->isVisible());
  EXPECT_FALSE(viewerMenu->isVisible());

  // The lent menu is still the viewer's: it goes with the viewer.
  QPointer<QMenuBar> lent = viewerMenu;
  // A QPointer turns null when its object is deleted, which a plain pointer could not tell.
  viewer.reset();
  EXPECT_TRUE(lent.isNull());
  EXPECT_EQ(main.MainMenu(), mainMenu);
}

// Retranslate is called on the viewer, not on the form that currently shows the bar: the texts
// stay the owner's task. The main form is declared second and so is destroyed first, while it
// still has the lent bar.
TEST_F(GTFormTest, TranslatesItsMenuWhileItIsLent) {
  TextsForm viewer;
  TextsForm main;
  viewer.SaveMenu();
  main.SetMainMenu(viewer.DetachMenu());
  Translation::UseLanguage(QStringLiteral("de"));
  viewer.Retranslate();
  EXPECT_EQ(viewer.menu->title(), QStringLiteral("&Hilfe"));
}

// Suspending empties the shortcuts of the listed actions and remembers them. A second suspend must
// not save the now empty lists over the remembered ones, and a single resume ends both, so the
// calls are not counted.
TEST_F(GTFormTest, SuspendsTheShortcutsOfItsActionsAndResumesThem) {
  TextsForm form;
  form.SuspendActions();  // no action list yet: nothing happens
  auto* actions = new TActionList(&form);
  form.action->setShortcut(QKeySequence(Qt::Key_F1));
  form.actionWithHint->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)});
  actions->Add(form.action);
  actions->Add(form.actionWithHint);
  form.SetActionList(actions);

  form.SuspendActions();
  EXPECT_EQ(actions->GetState(), TActionList::State::Suspended);
  EXPECT_TRUE(form.action->shortcuts().isEmpty());
  EXPECT_TRUE(form.actionWithHint->shortcuts().isEmpty());
  form.SuspendActions();  // twice keeps the shortcuts put away
  auto* added = new QAction(QStringLiteral("Added"), &form);
  added->setShortcut(QKeySequence(Qt::Key_F7));
  actions->Add(added);  // joins the suspended list suspended
  EXPECT_TRUE(added->shortcuts().isEmpty());

  form.ResumeActions();
  EXPECT_EQ(added->shortcut(), QKeySequence(Qt::Key_F7));
  EXPECT_EQ(actions->GetState(), TActionList::State::Normal);
  EXPECT_EQ(form.action->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_EQ(form.actionWithHint->shortcuts(),
            (QList<QKeySequence>{QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}));
}

// Four key presses give two requests: none without a topic, then 3001, then 4001, then none after
// the topic is reset to 0. The single shortcut is created with the first topic and kept from then
// on. The window must be active, because Qt delivers shortcuts only there.
TEST_F(GTFormTest, HelpKeyOpensTheTopicSetLastAndNoneWithoutOne) {
  QList<int> asked;
  const HelpHandler previous = SetHelpHandler([&](int context) { asked << context; });
  TextsForm form;
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

  QTest::keyClick(form.edit, Qt::Key_F1);  // no topic yet: no key either
  EXPECT_TRUE(form.findChildren<QShortcut*>().isEmpty());
  form.SetHelpContext(3001);
  QTest::keyClick(form.edit, Qt::Key_F1);
  form.SetHelpContext(4001);  // a folder shown after a file
  QTest::keyClick(form.list, Qt::Key_F1);
  form.SetHelpContext(0);
  QTest::keyClick(form.edit, Qt::Key_F1);
  SetHelpHandler(previous);

  EXPECT_EQ(asked, (QList<int>{3001, 4001}));
  EXPECT_EQ(form.HelpContext(), 0);
  EXPECT_EQ(form.findChildren<QShortcut*>().size(), 1);
}

// The exception has to end in a message box instead of leaving through Qt's event handling. The
// answer is scripted before the key press because the box is asked for while keyClick is still
// running.
TEST_F(GTFormTest, HelpKeyShowsWhatTheHelpHandlerThrows) {
  const HelpHandler previous = SetHelpHandler([](int) { throw EWideException(u"The help file cannot be found!"); });
  TextsForm form;
  form.SetHelpContext(6001);
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  answerer.Answer({DialogButton::OK});
  QTest::keyClick(form.edit, Qt::Key_F1);
  SetHelpHandler(previous);
  EXPECT_EQ(answerer.AskedTexts(), QStringList{QStringLiteral("The help file cannot be found!")});
}

}  // namespace
