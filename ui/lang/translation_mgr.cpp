#include "lang/translation_mgr.h"

#include "lang/text_tables.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <cstring>

namespace kiv::ui {
namespace {

// The translator belongs to the application object, which deletes it; the
// guard notices that.
QPointer<TranslationMgr>& installed() {
  static QPointer<TranslationMgr> translator;
  return translator;
}

}  // namespace

const QList<TextTable>& TranslationMgr::keys() {
  static const QList<TextTable> tables = builtinTextTables();
  return tables;
}

TranslationMgr::TranslationMgr(QObject* parent) : QTranslator(parent), lookup_(keys()) {}

TranslationMgr& TranslationMgr::install(const TextLocale& locale) {
  auto& translator = installed();
  if (translator) {
    updateLocale(locale);
    return *translator;
  }
  auto* app = QCoreApplication::instance();
  Q_ASSERT_X(app, "TranslationMgr::install", "needs the application object");
  translator = new TranslationMgr(app);
  translator->lookup_.setLocale(locale);
  // Installing announces the language change to every widget already open.
  QCoreApplication::installTranslator(translator);
  return *translator;
}

void TranslationMgr::updateLocale(const TextLocale& locale) {
  auto& translator = installed();
  if (!translator) {
    install(locale);
    return;
  }
  translator->lookup_.setLocale(locale);
  // The application object passes the event on to every top-level widget,
  // and each widget to its children.
  QEvent change(QEvent::LanguageChange);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
}

TextLocale TranslationMgr::currentLocale() {
  const auto& translator = installed();
  return translator ? translator->lookup_.locale() : englishLocale();
}

QString TranslationMgr::translate(const char* context, const char* sourceText,
                                  const char* /*disambiguation*/, int /*n*/) const {
  if (!context || !sourceText || std::strcmp(context, kContext) != 0) return {};
  return lookup_.find(QString::fromUtf8(sourceText));
}

}  // namespace kiv::ui
