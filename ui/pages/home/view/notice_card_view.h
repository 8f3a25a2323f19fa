#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class QToolButton;

namespace kiv::ui {

class ElidedLabel;
class ProviderDataPart;
class RootPageChrome;

// The notice card: the first bulletin the provider returned after sign-in,
// above every other overlay. "Known" and the close icon hide it; "View
// Details" hides it and opens the bulletin dialog on that bulletin.
class NoticeCardView : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kWidth = 260;

  NoticeCardView(const RootPageChrome& chrome, ProviderDataPart& providerData,
                 QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();

  const RootPageChrome& chrome_;
  ProviderDataPart& providerData_;
  QToolButton* closeButton_ = nullptr;
  QLabel* bell_ = nullptr;
  ElidedLabel* title_ = nullptr;
  ElidedLabel* subtitle_ = nullptr;
  QPushButton* knownButton_ = nullptr;
  QPushButton* detailsButton_ = nullptr;
};

}  // namespace kiv::ui
