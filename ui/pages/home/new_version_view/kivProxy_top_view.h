#pragma once

#include <QFrame>
#include <QProperty>

#include "widget/window_utils.h"

class QHBoxLayout;
class QPushButton;
class QToolButton;

namespace kiv::ui {

class AccountPart;
class DialogsPart;
class ImageCache;
class ProviderDataPart;
class ProviderPagesPart;
class RootMenusPart;
class RootPageChrome;
class RowButton;

// The bar at the top of every right-hand pane. From left to right: the
// billing box and the promotion picture (both only where the chrome's
// showBillingBox says), free space, "Log In" and "Register" for a signed-out
// user or the user box for a signed-in one, the theme switch and the
// bulletins. A double click on its free space maximises or restores the
// window.
class Kivporxymiantopview : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kHeight = 50;

  Kivporxymiantopview(const RootPageChrome& chrome, AccountPart& account, RootMenusPart& menus,
                      ProviderPagesPart& pages, DialogsPart& dialogs,
                      ProviderDataPart& providerData, ImageCache& images,
                      QWidget* parent = nullptr);

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void addPromotionImage(QHBoxLayout* row);
  void addSignInButtons(QHBoxLayout* row);
  RowButton* buildUserBox();
  QToolButton* iconButton(const QString& name, const QString& lightGlyph, const QString& darkGlyph);
  void retranslate();

  const RootPageChrome& chrome_;
  AccountPart& account_;
  RootMenusPart& menus_;
  ProviderPagesPart& pages_;
  DialogsPart& dialogs_;
  ProviderDataPart& providerData_;
  ImageCache& images_;
  WindowUtil windowUtil_;
  QPushButton* logIn_ = nullptr;
  QPushButton* register_ = nullptr;
};

}  // namespace kiv::ui
