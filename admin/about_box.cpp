/*
 * Builds the about window as a fixed-size dialog and sends its links and support button to the web
 * address functions. The constructor creates the widgets, fills in the texts that are not message
 * ids, lays everything out, connects the handlers and then calls TranslateComponent. The serial
 * number comes afterwards through SetSerial, so a caller sets it before showing the window. The
 * click handlers build their address at the moment of the click and pass it to OpenAddressOrSay.
 */
#include "admin/about_box.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "admin/web_addresses.h"
#include "keystore/ui/dialog_pictures.h"
#include "ui/core/translation.h"
#include "ui/form_translator.h"
#include "ui/run_handler.h"
#include "ui/widgets/centre_on_screen.h"

namespace {

// Also the width of the warning text, so that it wraps flush with the banner at 460 pixels.
const QSize kBannerSize(460, 90);

QFrame* NewLine(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

// A link that the mouse and the keyboard (Tab, then Return) both follow, through our handler.
QLabel* NewLink(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  // The text is both target and caption, escaped so that a character such as & cannot break the
  // markup.
  label->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(text.toHtmlEscaped()));
  label->setTextFormat(Qt::RichText);
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // With external links off, QLabel emits linkActivated instead of opening the href itself; the
  // constructor connects that signal to a handler.
  label->setOpenExternalLinks(false);
  label->setCursor(Qt::PointingHandCursor);
  label->setFocusPolicy(Qt::StrongFocus);
  IgnoreTranslation(label);
  return label;
}

}  // namespace

TfmAbout::TfmAbout(QWidget* owner)
    : TGTForm(owner),
      Image321(new QLabel(this)),
      Label1(new QLabel(QStringLiteral("Tarvix™ Kelvane"), this)),
      lbVersion(new QLabel(this)),
      Label2(new QLabel(N_("© Tarvix. All rights reserved."), this)),
      lbWebsite(NewLink(QString::fromLatin1(WebSettings::kHomePage), this)),
      lbEmail(NewLink(QString::fromLatin1(WebSettings::kSupportEmail), this)),
      TntLabel1(new QLabel(N_("Product Serial Number:"), this)),
      lbSerial(new QLabel(this)),
      Label7(new QLabel(N_("Warning: this computer program is protected by copyright law and international treaties. "
                           "Unauthorized reproduction or distribution of this program, or any portion of it, may "
                           "result in severe civil and criminal penalties."),
                        this)),
      TntButton1(new QPushButton(N_("Tech. Support"), this)),
      Button1(new QPushButton(N_("OK"), this)) {
  setObjectName(QStringLiteral("fmAbout"));
  setWindowTitle(N_("About Tarvix™ Kelvane"));
  Image321->setPixmap(LoginBanner(kBannerSize));
  QFont titleFont = Label1->font();
  titleFont.setBold(true);
  // Relative to the label's own font: 10 points become 13.
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
  Label1->setFont(titleFont);
  IgnoreTranslation(Label1);
  lbVersion->setText(VersionLabelText(FileVersionText(), BuildDate(), BuildTime()));
  IgnoreTranslation(lbVersion);
  IgnoreTranslation(lbSerial);
  lbSerial->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Label7->setWordWrap(true);
  // A wrapped label can trade width for height; fixing the width gives the fixed-size layout a
  // definite height.
  Label7->setFixedWidth(kBannerSize.width());

  auto* panel = new QVBoxLayout;
  for (QLabel* label : {Label1, lbVersion, Label2, lbWebsite, lbEmail}) panel->addWidget(label);
  auto* group = new QGroupBox(this);
  auto* groupLayout = new QHBoxLayout(group);
  groupLayout->addWidget(TntLabel1);
  groupLayout->addWidget(lbSerial, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(TntButton1);
  buttons->addWidget(Button1);
  Button1->setDefault(true);
  // Otherwise the button would become the default on getting the focus, and Return would open the
  // support page instead of pressing OK.
  TntButton1->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Image321);
  layout->addWidget(NewLine(this));
  layout->addLayout(panel);
  layout->addWidget(group);
  layout->addWidget(Label7);
  layout->addWidget(NewLine(this));
  layout->addLayout(buttons);
  // The window follows its size hint and the user cannot resize it, so a longer serial number or
  // translation makes it grow.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  ConnectHandler(lbWebsite, &QLabel::linkActivated, this, &TfmAbout::lbWebsiteClick);
  ConnectHandler(lbEmail, &QLabel::linkActivated, this, &TfmAbout::lbEmailClick);
  ConnectHandler(TntButton1, &QPushButton::clicked, this, &TfmAbout::TntButton1Click);
  ConnectHandler(Button1, &QPushButton::clicked, this, &QDialog::accept);
  TranslateComponent();
  Button1->setFocus();
}

void TfmAbout::SetSerial(const QString& serial) { lbSerial->setText(serial); }

// The link's own href is not used; the address comes from the same constant the label was built
// from.
void TfmAbout::lbWebsiteClick() { OpenAddressOrSay(QString::fromLatin1(WebSettings::kHomePage)); }

void TfmAbout::lbEmailClick() { OpenAddressOrSay(MailAddress(QString::fromLatin1(WebSettings::kSupportEmail))); }

void TfmAbout::TntButton1Click() { OpenAddressOrSay(SupportAddress(Translation::CurrentLanguage())); }
