#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

namespace kiv::ui {

class AccountPart;
class ProviderPagesPart;
class RootMenusPart;
class RootPageChrome;
class RowButton;

// The top bar's billing box: "Billing Model" with the reload icon (reloads
// both balances), the balance box of the active mode (opens the billing
// panel under it, its arrow up while the panel is open) and the shop.
class KivProxyBillingBox : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 45;
  // Wider in English, whose captions are the longest of the box's.
  static int widthFor(const QString& languageCode);

  KivProxyBillingBox(const RootPageChrome& chrome, AccountPart& account, RootMenusPart& menus,
                     ProviderPagesPart& pages, QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  RowButton* buildReloadTarget();
  RowButton* buildBalanceBox();
  QToolButton* buildShopButton();
  void retranslate();

  const RootPageChrome& chrome_;
  AccountPart& account_;
  RootMenusPart& menus_;
  ProviderPagesPart& pages_;
  QLabel* reloadCaption_ = nullptr;
  QLabel* balanceCaption_ = nullptr;
};

}  // namespace kiv::ui
