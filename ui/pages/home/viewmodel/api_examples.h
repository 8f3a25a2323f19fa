#pragma once

#include <QList>
#include <QString>

namespace kiv::ui {

// One ready-made request of the API-extraction pane's help: what it does
// (a text key), the request as a user sends it, and its last part, which
// the pane marks as the part to change.
struct ApiExample {
  const char* descriptionKey;
  QString request;
  QString varying;
};

// The nine examples for the engine's control API at `address` ("host:port").
// Each one works when sent exactly as shown: freeing ports is a POST with
// the port list in the form body, which the engine reads (it ignores a list
// in the query), so that example is a curl command.
QList<ApiExample> apiExamples(const QString& address);

}  // namespace kiv::ui
