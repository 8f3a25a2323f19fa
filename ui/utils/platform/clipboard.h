/*
 * Gives callers clipboard text through one shared instance, which setInstance takes ownership of
 * and can replace.
 */
#pragma once

#include <QString>

#include <memory>

namespace kiv::ui {

// The system clipboard's text.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void setText(const QString& text) = 0;
  virtual QString text() const = 0;

  static Clipboard& instance();
  static void setInstance(std::unique_ptr<Clipboard> replacement);
};

}  // namespace kiv::ui
