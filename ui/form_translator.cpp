/*
 * Walks an object tree and replaces each text it finds with its translation, storing beside the
 * text a record of the message id and the translation last written. Properties and item texts both
 * go through TranslateText, which reads the text, lets Retranslated pick the id, and hands text
 * and record back to a caller-supplied writer. Records live in dynamic properties or item data, so
 * they go away with the object or item they describe. Texts that belong to the user, or that Qt
 * derives from another text, are left out.
 */
#include "ui/form_translator.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include "ui/core/translation.h"

namespace {

constexpr const char* kTextProperties[] = {"text",      "title",     "windowTitle",     "toolTip",
                                           "statusTip", "whatsThis", "placeholderText", "subTitle"};
constexpr const char* kIgnoreProperty = "gt:ignore";
// Where an item keeps its message id and the text last put in its place.
constexpr int kItemRecordRole = Qt::UserRole + 0x4754;

// The record of one text is {message id, text last set}. Returns the text for the current
// language and updates the record.
QString Retranslated(const QString& current, QVariant& record) {
  // A missing record gives an empty list, so the current text becomes the id. With the record
  // {"Open", "Öffnen"}, a current text "Öffnen" is translated from "Open" again; a current text
  // "Close" matches nothing recorded and becomes the new id.
  const QStringList previous = record.toStringList();
  const QString msgid = previous.size() == 2 && previous[1] == current ? previous[0] : current;
  const QString translated = Translation::Translate(msgid);
  record = QStringList{msgid, translated};
  return translated;
}

// The record is a copy that Retranslated updates, so write must store it together with the text.
// If only the text were stored, the next pass would take the translation for a message id.
template <typename Read, typename Write>
void TranslateText(QVariant record, Read read, Write write) {
  const QString current = read();
  // In gettext the empty id stands for the catalogue's header entry, so an empty text must not be
  // looked up.
  if (current.isEmpty()) {
    return;
  }
  const QString translated = Retranslated(current, record);
  write(translated, record);
}

// The text Qt derives a tool tip from when none was set: the caption without "&" and "...".
QString ToolTipOfCaption(QString caption) {
  caption.remove(QStringLiteral("..."));
  QString stripped;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&') {
      // A doubled "&" is a literal one: "Save &As..." gives "Save As", and "Cut && Paste" gives
      // "Cut & Paste".
      if (i + 1 < caption.size() && caption[i + 1] == u'&') {
        stripped += u'&';
        ++i;
      }
      continue;
    }
    stripped += caption[i];
  }
  return stripped;
}

// Only the contents of a line edit are held back here; its placeholder and hints are still
// translated.
bool IsUserText(const QObject* object, const char* property) {
  return qstrcmp(property, "text") == 0 && qobject_cast<const QLineEdit*>(object);
}

// Writing a derived tool tip would turn it into an explicit one that no longer follows the
// caption. Translating a menu's own action after the menu would take the translated title for a
// new message id.
bool IsDerivedText(const QObject* object, const char* property) {
  const auto* action = qobject_cast<const QAction*>(object);
  if (!action) {
    return false;
  }
  if (qstrcmp(property, "toolTip") == 0) {
    return action->toolTip() == ToolTipOfCaption(action->text());
  }
  // A menu's own action carries the menu's title, which the menu translates.
  const auto* menu = qobject_cast<const QMenu*>(action->parent());
  return qstrcmp(property, "text") == 0 && menu && menu->menuAction() == action;
}

void TranslateProperties(QObject* object) {
  const QMetaObject* meta = object->metaObject();
  for (const char* name : kTextProperties) {
    const int index = meta->indexOfProperty(name);
    if (index < 0 || IsUserText(object, name) || IsDerivedText(object, name)) {
      continue;
    }
    const QMetaProperty property = meta->property(index);
    // Read-only properties, such as the text of a spin box, cannot take a translation.
    if (!property.isWritable() || property.metaType().id() != QMetaType::QString) {
      continue;
    }
    // Each property has its own record, "gt:title" for "title", so the texts of one object keep
    // separate ids.
    const QByteArray recordName = QByteArray("gt:") + name;
    TranslateText(
        object->property(recordName), [&] { return property.read(object).toString(); },
        [&](const QString& text, const QVariant& record) {
          object->setProperty(recordName, record);
          property.write(object, text);
        });
  }
}

void TranslateItems(QObject* object) {
  if (auto* list = qobject_cast<QListWidget*>(object)) {
    for (int i = 0; i < list->count(); ++i) {
      QListWidgetItem* item = list->item(i);
      TranslateText(
          item->data(kItemRecordRole), [&] { return item->text(); },
          [&](const QString& text, const QVariant& record) {
            item->setData(kItemRecordRole, record);
            item->setText(text);
          });
    }
  } else if (auto* combo = qobject_cast<QComboBox*>(object); combo && !combo->isEditable()) {
    for (int i = 0; i < combo->count(); ++i) {
      TranslateText(
          combo->itemData(i, kItemRecordRole), [&] { return combo->itemText(i); },
          [&](const QString& text, const QVariant& record) {
            combo->setItemData(i, record, kItemRecordRole);
            combo->setItemText(i, text);
          });
    }
  } else if (auto* tabs = qobject_cast<QTabWidget*>(object)) {
    // A tab has no item data of its own, so its two records are kept on the page widget and stay
    // with the page when tabs are reordered.
    for (int i = 0; i < tabs->count(); ++i) {
      QWidget* page = tabs->widget(i);
      TranslateText(
          page->property("gt:tab"), [&] { return tabs->tabText(i); },
          [&](const QString& text, const QVariant& record) {
            page->setProperty("gt:tab", record);
            tabs->setTabText(i, text);
          });
      TranslateText(
          page->property("gt:tabToolTip"), [&] { return tabs->tabToolTip(i); },
          [&](const QString& text, const QVariant& record) {
            page->setProperty("gt:tabToolTip", record);
            tabs->setTabToolTip(i, text);
          });
    }
  } else if (auto* tree = qobject_cast<QTreeWidget*>(object)) {
    // Only the column titles are translated; the rows of trees and tables are left alone.
    QTreeWidgetItem* header = tree->headerItem();
    for (int column = 0; column < header->columnCount(); ++column) {
      TranslateText(
          header->data(column, kItemRecordRole), [&] { return header->text(column); },
          [&](const QString& text, const QVariant& record) {
            header->setData(column, kItemRecordRole, record);
            header->setText(column, text);
          });
    }
  } else if (auto* table = qobject_cast<QTableWidget*>(object)) {
    for (int column = 0; column < table->columnCount(); ++column) {
      // A column without a header item of its own gives null and has no text to translate.
      if (QTableWidgetItem* header = table->horizontalHeaderItem(column)) {
        TranslateText(
            header->data(kItemRecordRole), [&] { return header->text(); },
            [&](const QString& text, const QVariant& record) {
              header->setData(kItemRecordRole, record);
              header->setText(text);
            });
      }
    }
  }
}

void TranslateObject(QObject* object) {
  // An object that was never marked has no such property, which reads as false.
  if (object->property(kIgnoreProperty).toBool()) {
    return;
  }
  TranslateProperties(object);
  TranslateItems(object);
}

}  // namespace

void TranslateComponent(QObject* root) {
  TranslateObject(root);
  // The search covers all levels below the root, including the children of an ignored object. The
  // root must not be null.
  for (QObject* child : root->findChildren<QObject*>()) {
    TranslateObject(child);
  }
}

void IgnoreTranslation(QObject* object) { object->setProperty(kIgnoreProperty, true); }
