#pragma once

#include <QList>
#include <QProperty>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kiv::ui {

class DialogsPart;
class LeftNavigationViewModel;
class NavigationPart;
class ProviderPagesPart;
class RootPageChrome;

// The left column of the main view: the logo, the three navigation items
// that switch the pane, the help links with the feedback dialog, and at the
// foot the provider's web site and the version. Everything above the foot
// scrolls when the window is too short for it.
class KIVProxyLeftView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 230;
  static constexpr int kRowHeight = 40;

  KIVProxyLeftView(const RootPageChrome& chrome, ProviderPagesPart& pages, DialogsPart& dialogs,
                   NavigationPart& navigation, LeftNavigationViewModel& leftNavigation,
                   QProperty<QString>& version, QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // A visible text and the key it is looked up by, again at a language switch.
  struct Caption {
    QLabel* label;
    const char* key;
  };

  QWidget* buildScrollingPart();
  void addNavigationItem(QVBoxLayout* column, int button, const QString& name, const char* icon,
                         const char* caption);
  QPushButton* addHelpRow(QVBoxLayout* column, const QString& name, const char* icon,
                          const char* caption);
  QWidget* buildBottomPart();
  QLabel* captionLabel(QWidget* parent, const char* key, bool fitted);
  void retranslate();

  const RootPageChrome& chrome_;
  ProviderPagesPart& pages_;
  DialogsPart& dialogs_;
  NavigationPart& navigation_;
  LeftNavigationViewModel& leftNavigation_;
  QProperty<QString>& version_;
  QList<Caption> captions_;
  QLabel* websiteText_ = nullptr;
};

}  // namespace kiv::ui
