/*
 * Builds the help's example requests afresh for the given address, most of them cut into a fixed
 * front and a last part to change.
 */
#include "pages/home/viewmodel/api_examples.h"

namespace kiv::ui {

QList<ApiExample> apiExamples(const QString& address) {
  const QString extract = QStringLiteral("http://") + address + QStringLiteral("/api/batch_get_ip");
  const QString oneLine = extract + QStringLiteral("?num=1&");
  // A front part ends in "&" so that the varying part can follow directly, as in "?num=1&" and
  // "country=US". The requests that free ports are whole in themselves and leave the varying part
  // empty.
  return {
      {"Use a random proxy from any countries", extract + QStringLiteral("?num=1&port=40000&"),
       QStringLiteral("country=random")},
      {"Use a random proxy from US", oneLine, QStringLiteral("country=US")},
      {"Use a random proxy from US, State: NewYork", oneLine,
       QStringLiteral("country=US&state=NewYork")},
      {"Use a random proxy from US, state: NewYork, city: New York", oneLine,
       QStringLiteral("country=US&state=NewYork&city=NewYork")},
      {"Use the proxy of the specified isp operator, such as 000", oneLine,
       QStringLiteral("isp=000")},
      {"Use a random proxy zip code is 000", oneLine, QStringLiteral("zip=000")},
      {"Use random proxy from port 40010", oneLine, QStringLiteral("port=40010")},
      {"If you want to free the port, you can use the free_port API",
       QStringLiteral("curl -d \"port=40000,40001\" http://") + address +
           QStringLiteral("/api/free_port"),
       QString()},
      {"Free all port", QStringLiteral("http://") + address + QStringLiteral("/api/free_all_port"),
       QString()},
  };
}

}  // namespace kiv::ui
