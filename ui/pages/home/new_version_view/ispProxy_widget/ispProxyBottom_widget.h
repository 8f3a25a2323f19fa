#pragma once

#include <QProperty>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace kiv::ui {

class DialogsPart;
class LineListPart;
class ProviderDataPart;
class ProviderPagesPart;
class RootMenusPart;
class RootPageChrome;

// The strip at the foot of the rotating-IP pane: how many lines a line-list
// request asks for (its box opens the count menu), the address the
// provider's check sees with "Check", the local address other programs use
// (its box opens the address menu) with a hint, and "Country Code". Hidden
// while the chrome's showBottomBar is false (the API tab).
class IspProxyBottomWidget : public QWidget {
  Q_OBJECT
 public:
  IspProxyBottomWidget(const RootPageChrome& chrome, RootMenusPart& menus, DialogsPart& dialogs,
                       ProviderPagesPart& pages, ProviderDataPart& providerData,
                       LineListPart& lines, QProperty<QString>& localAddress, int topMargin,
                       QWidget* parent = nullptr);

  QPushButton* extractNumBox() const { return extractNumBox_; }
  QLabel* localIpLabel() const { return localIpLabel_; }
  QPushButton* checkButton() const { return checkButton_; }
  QPushButton* localAddressBox() const { return localAddressBox_; }
  QToolButton* lanHelpButton() const { return lanHelpButton_; }
  QPushButton* countryCodeButton() const { return countryCodeButton_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QPushButton* makeBox(const char* name);
  void bindValues();
  void retranslate();

  const RootPageChrome& chrome_;
  RootMenusPart& menus_;
  DialogsPart& dialogs_;
  ProviderPagesPart& pages_;
  ProviderDataPart& providerData_;
  LineListPart& lines_;
  QProperty<QString>& localAddress_;
  QLabel* exhibitionLabel_ = nullptr;
  QPushButton* extractNumBox_ = nullptr;
  QLabel* localIpLabel_ = nullptr;
  QPushButton* checkButton_ = nullptr;
  QPushButton* localAddressBox_ = nullptr;
  QToolButton* lanHelpButton_ = nullptr;
  // The pointer over "Check" and "Country Code": the light theme tints them.
  QProperty<bool> checkButtonHovered_{false};
  QProperty<bool> countryCodeButtonHovered_{false};
  QPushButton* countryCodeButton_ = nullptr;
};

}  // namespace kiv::ui
