#pragma once
// The about box: the program's name, version and build stamp, the maker's notice, links to the
// home page and the support e-mail address, the serial number of the device the run started
// from, and the buttons "Tech. Support" and "OK".
#include "ui/gt_form.h"

class QLabel;
class QPushButton;

class TfmAbout : public TGTForm {
  Q_OBJECT

 public:
  explicit TfmAbout(QWidget* owner = nullptr);

  void SetSerial(const QString& serial);

  void lbWebsiteClick();
  void lbEmailClick();
  void TntButton1Click();

  QLabel* Image321;
  QLabel* Label1;
  QLabel* lbVersion;
  QLabel* Label2;
  QLabel* lbWebsite;
  QLabel* lbEmail;
  QLabel* TntLabel1;
  QLabel* lbSerial;
  QLabel* Label7;
  QPushButton* TntButton1;
  QPushButton* Button1;
};
