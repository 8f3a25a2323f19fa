#pragma once

#include <QList>
#include <QObject>

#include <functional>

namespace kiv::ui {

class HomePageController;
struct Services;

// The engine's notices that it freed ports on a request that did not come
// from this program's port table (the extraction link's "/api/free_port"
// sends code 50 with the ports; "/api/free_all_port" and
// "/api/freed_proxy_port" send code 100): the rows of those ports become
// free and their today entries lose the port, so no row shows "Used" and no
// entry offers a check of a port that is gone. The engine's sessions are
// read first, and a port it still holds keeps its row: a late notice, or a
// datagram from another program, frees nothing that is bound.
class EngineFreeNotices : public QObject {
  Q_OBJECT
 public:
  EngineFreeNotices(HomePageController& controller, Services& services);

 private:
  void onFreed(const QList<int>& ports, bool all);
  // Frees the bound rows of the ports that are gone and clears those ports
  // from the today entries, shown and stored.
  void forget(const std::function<bool(int port)>& gone);

  HomePageController& controller_;
  Services& services_;
};

}  // namespace kiv::ui
