/*
 * Shows the example requests as rows of labels that are created once and only get new texts
 * afterwards. The rows and the list from apiExamples are matched by index, so that list must keep
 * its order whatever address it is given. Two events refill the rows separately: a new extraction
 * address rewrites the requests, and a language change rewrites the heading and the descriptions.
 * Both walk examples_, which buildBox has to fill first.
 */
#include "pages/home/new_version_view/apiProxy_widget/apiProxy_example_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "lang/tr.h"
#include "pages/home/controller/api_link_part.h"
#include "pages/home/viewmodel/api_examples.h"
#include "widget/bindings.h"

namespace kiv::ui {
namespace {

constexpr int kUnderDescription = 8;
constexpr int kBetweenExamples = 10;

QLabel* label(const QString& name, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  return l;
}

}  // namespace

ApiProxyExampleWidget::ApiProxyExampleWidget(ApiLinkPart* apiLink, QWidget* parent)
    : QWidget(parent), apiLink_(apiLink) {
  setObjectName(QStringLiteral("ApiProxyExampleWidget"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(13, 0, 13, 13);
  layout->setSpacing(8);
  heading_ = label(QStringLiteral("ApiExampleHeading"), this);
  layout->addWidget(heading_);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("ApiExampleScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The box is made without a parent; setWidget hands its ownership to the scroll area.
  scroll->setWidget(buildBox());
  layout->addWidget(scroll, 1);

  // Bound after buildBox, since showRequests can only write to rows that already exist.
  bindCall(
      this, [this] { showRequests(); }, apiLink_->extractionAddress());
  retranslate();
}

QWidget* ApiProxyExampleWidget::buildBox() {
  auto* box = new QWidget();
  box->setObjectName(QStringLiteral("ApiExampleBox"));
  box->setAttribute(Qt::WA_StyledBackground, true);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(16, 14, 16, 14);
  layout->setSpacing(0);
  // Only the number of examples matters here; the labels stay blank until showRequests and
  // retranslate fill them.
  const int count = int(apiExamples(QString()).size());
  for (int i = 0; i < count; ++i) {
    if (i > 0) layout->addSpacing(kBetweenExamples);
    Example example{label(QStringLiteral("ApiExampleDescription"), box), nullptr, nullptr};
    layout->addWidget(example.description);
    layout->addSpacing(kUnderDescription);
    auto* line = new QWidget(box);
    // Lines are numbered from 1, the same numbering that requestLine takes.
    line->setObjectName(QStringLiteral("ApiExampleLine%1").arg(i + 1));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The request is split over two labels so that its varying part can be styled alone. With no
    // spacing between them and the stretch behind, they read as one line.
    example.request = label(QStringLiteral("ApiExampleRequest"), line);
    example.varying = label(QStringLiteral("ApiExampleVarying"), line);
    row->addWidget(example.request);
    row->addWidget(example.varying);
    row->addStretch(1);
    layout->addWidget(line);
    examples_.append(example);
  }
  layout->addStretch(1);
  return box;
}

// Counts from 1: requestLine(1) reads examples_[0], while 0 or a number past the last row gives an
// empty string. The result includes the leading "- ".
QString ApiProxyExampleWidget::requestLine(int example) const {
  if (example < 1 || example > examples_.size()) return {};
  const Example& e = examples_.at(example - 1);
  return e.request->text() + e.varying->text();
}

void ApiProxyExampleWidget::showRequests() {
  const QList<ApiExample> examples = apiExamples(apiLink_->extractionAddress().value());
  // Both sizes bound the loop, so a list shorter or longer than the rows cannot be read out of
  // range.
  for (int i = 0; i < examples_.size() && i < examples.size(); ++i) {
    examples_[i].request->setText(QStringLiteral("- ") + examples.at(i).request);
    examples_[i].varying->setText(examples.at(i).varying);
    // An example with no varying part hides that label, so that no empty marked label is left
    // behind the request.
    examples_[i].varying->setVisible(!examples.at(i).varying.isEmpty());
  }
}

void ApiProxyExampleWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void ApiProxyExampleWidget::retranslate() {
  heading_->setText(trKey("[Example]"));
  // Only the description keys are used from this list. The request labels keep their texts,
  // because they depend on the address and not on the language.
  const QList<ApiExample> examples = apiExamples(QString());
  for (int i = 0; i < examples_.size() && i < examples.size(); ++i) {
    examples_[i].description->setText(trKey(examples.at(i).descriptionKey));
  }
}

}  // namespace kiv::ui
