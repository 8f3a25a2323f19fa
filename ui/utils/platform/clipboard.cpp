/*
 * Keeps one process-wide clipboard, the system's until setInstance puts another in its place.
 */
#include "utils/platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace kiv::ui {
namespace {

class SystemClipboard final : public Clipboard {
 public:
  void setText(const QString& text) override { QGuiApplication::clipboard()->setText(text); }
  QString text() const override { return QGuiApplication::clipboard()->text(); }
};

std::unique_ptr<Clipboard>& currentInstance() {
  static std::unique_ptr<Clipboard> instance = std::make_unique<SystemClipboard>();
  return instance;
}

}  // namespace

Clipboard& Clipboard::instance() { return *currentInstance(); }

void Clipboard::setInstance(std::unique_ptr<Clipboard> replacement) {
  // Null brings the system clipboard back, so instance() has an object to return. The previous one
  // is destroyed, so references to it must not be kept.
  currentInstance() = replacement ? std::move(replacement) : std::make_unique<SystemClipboard>();
}

}  // namespace kiv::ui
