#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace kiv::ui {

class AutoProxyPart;
class HomeSearchViewModel;
class HomeSettingViewModel;
class RootMenusPart;
class RootPageChrome;
class IspproxyAutoproxyFilterWidget;

// The auto-proxy tab of the rotating-IP pane: the conditions block with the
// loop's Start/Stop button, the port range and switch time, and the tip on
// what the loop charges. The ports it binds show in the port-forward list.
class IspproxyAutoproxyWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPortFieldWidth = 120;
  static constexpr int kSwitchFieldWidth = 100;

  IspproxyAutoproxyWidget(const RootPageChrome& chrome, AutoProxyPart& autoProxy,
                          HomeSearchViewModel& search, RootMenusPart& menus,
                          HomeSettingViewModel& settings, QWidget* parent = nullptr);

  IspproxyAutoproxyFilterWidget* filter() const { return filter_; }

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildPortForm();
  QLineEdit* makeNumberField(const QString& name, int width, QWidget* parent);
  void retranslate();

  AutoProxyPart& autoProxy_;
  HomeSettingViewModel& settings_;
  IspproxyAutoproxyFilterWidget* filter_ = nullptr;
  QLabel* beginLabel_ = nullptr;
  QLabel* countLabel_ = nullptr;
  QLabel* switchLabel_ = nullptr;
  QLabel* tip_ = nullptr;
  QLineEdit* beginField_ = nullptr;
  QLineEdit* countField_ = nullptr;
  QLineEdit* switchField_ = nullptr;
};

}  // namespace kiv::ui
