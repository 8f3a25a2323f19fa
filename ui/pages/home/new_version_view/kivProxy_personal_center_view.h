#pragma once

#include <QFrame>
#include <QList>

#include "pages/home/controller/personal_center_part.h"

class QLabel;
class QToolButton;

namespace kiv::ui {

class AccountPart;
class ElidedLabel;
class RootPageChrome;
class TapTarget;

// The personal centre, the account drop-down under the top bar's user box:
// who is signed in, and the way to the CD-key dialog, the referral page, the
// partners panel, the language menu and sign-out. A row is highlighted while
// the pointer is over it; pointing at "Language" opens the language menu
// beside the panel.
class KIVProxyPersonalCenterView : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kWidth = 200;

  KIVProxyPersonalCenterView(const RootPageChrome& chrome, AccountPart& account,
                             PersonalCenterPart& center, QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  using RowKind = PersonalCenterPart::Row;
  struct Row {
    RowKind kind;
    TapTarget* target = nullptr;
    QLabel* icon = nullptr;
    ElidedLabel* text = nullptr;
    QString iconName;
  };

  void addHeader();
  void addRow(RowKind kind, const QString& name, const QString& iconName);
  void addLogOut();
  void bindAccount();
  void restyleRow(const Row& row);
  void retranslate();

  const RootPageChrome& chrome_;
  AccountPart& account_;
  PersonalCenterPart& center_;
  QLabel* avatar_ = nullptr;
  ElidedLabel* name_ = nullptr;
  QLabel* emailCaption_ = nullptr;
  ElidedLabel* email_ = nullptr;
  QToolButton* copyButton_ = nullptr;
  QList<Row> rows_;
  QLabel* languageArrow_ = nullptr;
  TapTarget* logOut_ = nullptr;
  QLabel* logOutText_ = nullptr;
};

}  // namespace kiv::ui
