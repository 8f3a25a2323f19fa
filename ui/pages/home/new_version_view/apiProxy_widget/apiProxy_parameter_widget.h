#pragma once

#include <QList>
#include <QWidget>

class QLabel;

namespace kiv::ui {

// The help under the link form: what each query parameter of the link
// means. Static texts only.
class ApiProxyParameterWidget : public QWidget {
  Q_OBJECT
 public:
  explicit ApiProxyParameterWidget(QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  struct Pair {
    const char* name;
    const char* descriptionKey;
  };
  struct TextLabel {
    QLabel* label;
    const char* key;
  };
  // One line of name and description pairs.
  QWidget* pairLine(std::initializer_list<Pair> pairs);
  QLabel* label(const char* name, const char* key, QWidget* parent);
  void retranslate();

  QList<TextLabel> texts_;
};

}  // namespace kiv::ui
