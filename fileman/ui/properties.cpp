/*
 * Builds a fixed-size dialog once, fills it from a listing record and reads its check boxes back
 * into an attribute word. ShowItem must run before AttributesFromChecks: until then the boxes are
 * unchecked, and their five bits would come back cleared. The dialog stores nothing itself; OK and
 * Cancel only end it, and the caller acts on the result. The record is shown as it stands, so its
 * type text and icon index have to be filled in beforehand.
 */
#include "fileman/ui/properties.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "engine/path.h"
#include "fileman/display_text.h"
#include "fileman/fileman.h"
#include "fileman/folder_statistics.h"
#include "fileman/ui/elided_label.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"
#include "ui/form_translator.h"
#include "ui/run_handler.h"

namespace {

QLabel* MakeValue(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  // Without this, Qt guesses the format, and a name that looks like markup would be drawn as rich
  // text.
  label->setTextFormat(Qt::PlainText);
  IgnoreTranslation(label);  // names, paths, sizes and times
  return label;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const char* caption) {
  auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

// Touches only the given bit: word 0x0021 with bit 0x0001 becomes 0x0020 when set is false. The
// bit operations are done in int, hence the casts back to 16 bits.
void SetBit(uint16_t& word, uint16_t bit, bool set) {
  word = set ? static_cast<uint16_t>(word | bit) : static_cast<uint16_t>(word & ~bit);
}

}  // namespace

// Every widget gets a parent at once, so Qt deletes them with the dialog; adding them to the
// layouts below moves some under the page or the group box.
TfmProperties::TfmProperties(QWidget* owner)
    : TGTForm(owner),
      PageControl(new QTabWidget(this)),
      image(new QLabel(this)),
      edFilename(new QLineEdit(this)),
      lbType(MakeValue(this, "lbType")),
      lbLocation(new TElidedLabel(this)),
      lbSize(MakeValue(this, "lbSize")),
      lbContains(MakeValue(this, "lbContains")),
      lbCreated(MakeValue(this, "lbCreated")),
      lbModified(MakeValue(this, "lbModified")),
      cbReadOnly(MakeCheck(this, "cbReadOnly", N_("Read-only"))),
      cbHidden(MakeCheck(this, "cbHidden", N_("Hidden"))),
      cbArchived(MakeCheck(this, "cbArchived", N_("Archived"))),
      cbSystem(MakeCheck(this, "cbSystem", N_("System"))),
      cbSecured(MakeCheck(this, "cbSecured", N_("Secured"))),
      Button1(new QPushButton(N_("OK"), this)),
      Button2(new QPushButton(N_("Cancel"), this)) {
  setObjectName(QStringLiteral("fmProperties"));
  lbLocation->setObjectName(QStringLiteral("lbLocation"));
  IgnoreTranslation(lbLocation);  // a path of the safe
  image->setObjectName(QStringLiteral("image"));
  image->setFixedSize(32, 32);
  edFilename->setObjectName(QStringLiteral("edFilename"));
  // The name is for display only; nothing here renames the item.
  edFilename->setEnabled(false);
  // cbSecured is left out because ShowItem decides for each record whether it can be changed.
  for (QCheckBox* box : {cbReadOnly, cbHidden, cbArchived, cbSystem}) box->setEnabled(false);
  Button1->setDefault(true);

  auto* general = new QWidget(PageControl);
  general->setObjectName(QStringLiteral("tsGeneral"));
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(image);
  nameRow->addWidget(edFilename, 1);
  auto* facts = new QFormLayout;
  facts->addRow(N_("Type:"), lbType);
  facts->addRow(N_("Location:"), lbLocation);
  facts->addRow(N_("Size:"), lbSize);
  facts->addRow(N_("Contains:"), lbContains);
  facts->addRow(N_("Created:"), lbCreated);
  facts->addRow(N_("Modified:"), lbModified);
  auto* attributes = new QGroupBox(N_("Attributes:"), general);
  auto* boxes = new QHBoxLayout(attributes);
  for (QCheckBox* box : {cbReadOnly, cbHidden, cbArchived, cbSystem, cbSecured}) boxes->addWidget(box);
  auto* page = new QVBoxLayout(general);
  page->addLayout(nameRow);
  page->addLayout(facts);
  page->addWidget(attributes);
  page->addStretch();
  PageControl->addTab(general, N_("General"));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl);
  layout->addLayout(buttons);
  // Ties the dialog to the size its layout asks for, so it follows the texts ShowItem sets and
  // cannot be resized by hand.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  ConnectHandler(Button1, &QPushButton::clicked, this, &QDialog::accept);
  ConnectHandler(Button2, &QPushButton::clicked, this, &QDialog::reject);
  // A starting value; ShowItem sets the context again according to the kind of item.
  SetHelpContext(kFilePropertiesHelpContext);
  // Comes last, when the tab, the form rows and the buttons already have their captions.
  TranslateComponent();
}

// Sets each value again on every call, so nothing of an item shown earlier stays behind.
void TfmProperties::ShowItem(TFileMan& fileMan, const TFileManRecord& record, const QString& folder) {
  // The pattern is translated before the name goes in, so the lookup key stays the same for every
  // item.
  setWindowTitle(FillPlaceholders(Translation::Translate("%s Properties"), {record.Name}));
  edFilename->setText(record.Name);
  // setText leaves the cursor at the end, which would show the tail of a long name instead of its
  // start.
  edFilename->setCursorPosition(0);
  edFilename->setToolTip(record.Name);  // a long name scrolls out of the edit
  lbLocation->SetFullText(folder);
  lbType->setText(record.TypeName);
  const QList<QPixmap>& icons = fileMan.IconCache.LargeImages();
  // An index outside the list, such as the -1 of a row not yet described, gives an empty picture
  // and so also removes an earlier icon.
  image->setPixmap(record.IconIndex >= 0 && record.IconIndex < icons.size() ? icons[record.IconIndex] : QPixmap());

  const QString path = QString::fromStdU16String(EFS::JoinPath(folder.toStdU16String(), record.Name.toStdU16String()));
  if (record.IsFolder()) {
    // CountContents also fills lbSize, which is why this branch does not set it.
    lbContains->setText(CountContents(fileMan, path));
    SetHelpContext(kFolderPropertiesHelpContext);
  } else {
    // Only a folder has contents; clearing removes the counts of a folder shown before.
    lbContains->clear();
    lbSize->setText(FormatSize(static_cast<int64_t>(record.Size)));
    SetHelpContext(kFilePropertiesHelpContext);
  }
  lbCreated->setText(FormatTime(record.CreationTime));
  lbModified->setText(FormatTime(record.ModificationTime));

  // Each mask keeps one bit, and any non-zero result checks the box. setChecked also works on a
  // disabled box, so the marks show even where they cannot be changed.
  cbReadOnly->setChecked(record.Attributes & EFS::eaReadOnly);
  cbHidden->setChecked(record.Attributes & EFS::eaHidden);
  cbSystem->setChecked(record.Attributes & EFS::eaSystem);
  cbArchived->setChecked(record.Attributes & EFS::eaArchive);
  cbSecured->setChecked(record.Attributes & EFS::eaSecured);
  cbSecured->setEnabled(fileMan.KeySafe->Level == TAccessLevel::Admin && !record.IsFolder());
}

QString TfmProperties::CountContents(TFileMan& fileMan, const QString& path) {
  // Lives outside the handler, so whatever was counted before an error is still there for the size
  // and the text below.
  TFolderStatistics statistics;
  RunHandler([&] { CountFolderContents(fileMan, path, statistics); });
  lbSize->setText(FormatSize(static_cast<int64_t>(statistics.TotalSize)));
  // The counts go in as ready-made strings; 3 folders and 12 files read "3 Folders, 12 Files" in
  // English.
  return FillPlaceholders(Translation::Translate("%d Folders, %d Files"),
                          {QString::number(statistics.Folders), QString::number(statistics.Files)});
}

// Starts from the word passed in and overwrites five bits. Disabled boxes still hold what ShowItem
// put there, so passing the same record's word changes at most the Secured bit.
uint16_t TfmProperties::AttributesFromChecks(uint16_t attributes) const {
  SetBit(attributes, EFS::eaReadOnly, cbReadOnly->isChecked());
  SetBit(attributes, EFS::eaHidden, cbHidden->isChecked());
  SetBit(attributes, EFS::eaSystem, cbSystem->isChecked());
  SetBit(attributes, EFS::eaArchive, cbArchived->isChecked());
  SetBit(attributes, EFS::eaSecured, cbSecured->isChecked());
  return attributes;
}
