#pragma once

#include <QList>
#include <QWidget>

class QLabel;

namespace kiv::ui {

class ApiLinkPart;

// The nine ready-made requests under the parameter help, in a dark box
// that scrolls: each a description and, under it, the request at the
// engine's address ("- " and the request, its varying part marked).
class ApiProxyExampleWidget : public QWidget {
  Q_OBJECT
 public:
  explicit ApiProxyExampleWidget(ApiLinkPart* apiLink, QWidget* parent = nullptr);

  // The request line of an example (1 to 9) as shown.
  QString requestLine(int example) const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  struct Example {
    QLabel* description;
    QLabel* request;
    QLabel* varying;
  };
  QWidget* buildBox();
  void showRequests();
  void retranslate();

  ApiLinkPart* apiLink_;
  QLabel* heading_ = nullptr;
  QList<Example> examples_;
};

}  // namespace kiv::ui
