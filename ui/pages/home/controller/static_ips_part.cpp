#include "pages/home/controller/static_ips_part.h"

#include <QPointer>

#include "common/effects.h"
#include "common/services.h"
#include "http/request_repository.h"
#include "pages/home/controller/port_bindings.h"
#include "utils/debug_console.h"
#include "utils/random_source.h"

namespace kiv::ui {

StaticIpsPart::StaticIpsPart(Services& services, PortBindings& ports, QObject* parent)
    : QObject(parent), services_(services), ports_(ports) {}

void StaticIpsPart::loadStaticProxyList(bool isLoading) {
  if (isLoading) services_.effects.showLoading();
  debugPrint(QStringLiteral("[static] start request /api/get_static_line"));
  const QPointer<StaticIpsPart> self(this);
  services_.repository.getStaticLineRequest(
      [self, isLoading](int, const QString& message) {
        if (!self) return;
        if (isLoading) self->services_.effects.dismissLoading();
        self->services_.effects.showError(message);
      },
      [self, isLoading](const Json& parsed) {
        if (!self) return;
        if (isLoading) self->services_.effects.dismissLoading();
        self->isIdentityVerified_ = parsed.contains("msg") && parsed["msg"] == true;

        QList<StaticIPModel> list;
        if (const auto data = parsed.find("ret_data"); data != parsed.end() && data->is_array()) {
          for (const Json& element : *data) {
            try {
              StaticIPModel model = StaticIPModel::fromJson(element);
              model.ping = drawnPing(self->services_.random);
              list.append(model);
            } catch (const std::exception& error) {
              debugPrint(QStringLiteral("[static] unreadable entry skipped: ") +
                         QString::fromUtf8(error.what()));
            }
          }
        }
        const QList<PortForwardModel> rows = self->ports_.portForwardList().value();
        for (StaticIPModel& model : list) {
          for (const PortForwardModel& row : rows) {
            if (row.type == kPortFromStaticIP && row.staticIPModel &&
                row.staticIPModel->ip == model.ip) {
              model.bindPort = row.port;
              break;
            }
          }
        }
        self->staticIpList_ = list;
      });
}

void StaticIpsPart::clear() { staticIpList_ = QList<StaticIPModel>(); }

}  // namespace kiv::ui
