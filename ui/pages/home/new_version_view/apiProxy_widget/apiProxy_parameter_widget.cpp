/*
 * Builds a fixed help text from labels and remembers each label with its translation key. The
 * constructor goes through label() for all texts, directly or by way of pairLine, and that fills
 * texts_; retranslate then walks the list, at the end of construction and at each language change.
 * A new text made through label() is thus translated with no further code.
 */
#include "pages/home/new_version_view/apiProxy_widget/apiProxy_parameter_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "widget/flow_layout.h"

namespace kiv::ui {
namespace {

constexpr int kLineSpacing = 5;
constexpr int kAfterName = 4;
// Much wider than kAfterName, so that a name reads as belonging to the description after it and
// not to the one before.
constexpr int kAfterDescription = 20;

}  // namespace

ApiProxyParameterWidget::ApiProxyParameterWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ApiProxyParameterWidget"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(13, 10, 13, 10);
  layout->setSpacing(kLineSpacing);
  layout->addWidget(label("ApiParameterHeading", "[Parameter Description]", this));
  layout->addWidget(pairLine({{"[country]:", "Country Code"},
                              {"[state]:", "State"},
                              {"[city]:", "City"},
                              {"[zip]:", "ZIP"},
                              {"[isp]:", "ISP"},
                              {"[t]:", "Returned data type,Support"}}));
  layout->addWidget(
      label("ApiParameterNote", "The above parameters can be null. Default is random", this));
  layout->addWidget(pairLine({{"[port]:", "Start Port"}, {"[num]:", "Extract number"}}));
  // The labels are blank until this call, which has to follow the last label().
  retranslate();
}

// The pairs wrap as wholes where a language makes the line too long.
QWidget* ApiProxyParameterWidget::pairLine(std::initializer_list<Pair> pairs) {
  auto* line = new QWidget(this);
  auto* flow = new FlowLayout(line, kAfterDescription, kLineSpacing);
  for (const Pair& pair : pairs) {
    // Each pair gets a widget of its own, since the flow layout moves whole items and so cannot
    // part a name from its description.
    auto* item = new QWidget(line);
    auto* layout = new QHBoxLayout(item);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kAfterName);
    layout->addWidget(label("ApiParameterName", pair.name, item));
    layout->addWidget(label("ApiParameterText", pair.descriptionKey, item));
    flow->addWidget(item);
  }
  return line;
}

// Registers the label without setting its text. The key is kept as a bare pointer, not copied, so
// it must outlive the widget, as the string literals passed here do.
QLabel* ApiProxyParameterWidget::label(const char* name, const char* key, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  texts_.append({l, key});
  return l;
}

void ApiProxyParameterWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

// Parameter names such as "[country]:" are looked up too, just like the descriptions.
void ApiProxyParameterWidget::retranslate() {
  for (const TextLabel& text : texts_) {
    text.label->setText(trKey(text.key));
  }
}

}  // namespace kiv::ui
