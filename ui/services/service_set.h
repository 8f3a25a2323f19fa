#pragma once

#include <QObject>

#include <chrono>

#include "common/services.h"
#include "common/shared_state.h"
#include "http/engine_control_client.h"
#include "http/http_request.h"
#include "http/image_cache.h"
#include "http/request.h"
#include "http/request_repository.h"
#include "plugin/s5_proxy_plugin.h"
#include "utils/event_bus.h"
#include "utils/local_storage.h"
#include "utils/socket_udp_utils.h"

namespace kiv::channels {
class ChannelHub;
}

namespace kiv::ui {

class KeyValueStore;

// What the services are built on: the pieces that differ between the
// program and a test.
struct ServiceLeaves {
  Effects& effects;
  KeyValueStore& store;
  const Clock& clock;
  RandomSource& random;
  DeviceInfo& device;
  LanguageSwitch& language;
  // The host's channels; none without a host (the engine can't start).
  channels::ChannelHub* hub = nullptr;
  EnginePorts ports{};
  std::chrono::milliseconds connectTimeout = HttpRequest::kConnectTimeout;
  // The pause before a binding is repeated on the loopback address.
  std::chrono::milliseconds bindRepeatDelay = std::chrono::milliseconds(400);
  // Where remote pictures are kept; empty keeps nothing on disk.
  QString imageCacheFolder{};
};

// The services of one user interface, built once from its leaves and kept
// for its whole life; services() is the bundle handed to the controllers.
// Requests still under way when it goes end without their callbacks.
class ServiceSet {
 public:
  explicit ServiceSet(const ServiceLeaves& leaves);
  ServiceSet(const ServiceSet&) = delete;
  ServiceSet& operator=(const ServiceSet&) = delete;

  Services& services() { return services_; }

  HttpRequest& http() { return http_; }
  Request& request() { return request_; }

 private:
  LocalStorage storage_;
  HttpRequest http_;
  Request request_;
  RequestRepository repository_;
  EngineControlClient engine_;
  S5ProxyPlugin channel_;
  EventBus events_;
  SharedState shared_;
  SocketUDPUtils udp_;
  Delays delays_;
  ImageCache images_;
  Services services_;
  // Owns the notices said on a later turn of the event loop, so that none
  // comes after the services are gone.
  QObject notices_;
};

}  // namespace kiv::ui
