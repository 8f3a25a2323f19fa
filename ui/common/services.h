#pragma once

namespace kiv::ui {

class Clock;
class DeviceInfo;
class Effects;
class EngineControlClient;
class EventBus;
class ImageCache;
class LanguageSwitch;
class LocalStorage;
class RandomSource;
class RequestRepository;
class S5ProxyPlugin;
class SocketUDPUtils;
struct SharedState;

// How long the controller's follow-up steps wait; tests shorten them.
struct Delays {
  // A line report, then both balances again.
  int balanceRefreshMs = 3000;
  // Sign-out, then the engine's stop.
  int engineStopMs = 1000;
  // An engine start, then the stored port rows bound again.
  int rebindAfterStartMs = 2000;
  // A stored row whose binding the engine refused at the start, then its
  // next try.
  int rebindRetryMs = 30000;
  // A rate-limited line list, then the same request again.
  int rateLimitRetryMs = 2000;
  // One minute of the auto-refresh interval.
  int autoRefreshMinuteMs = 60000;
  // One minute of the auto-proxy switch time.
  int autoProxyMinuteMs = 60000;
  // The longest an auto-proxy extraction request may take.
  int autoProxyRequestLimitMs = 60000;
  // The longest an auto-proxy cycle waits for the reports of its lines.
  int autoProxyReportWaitMs = 20500;
};

// Everything a controller or view model reaches besides its own state,
// handed over when it is created: the user (effects), the settings store,
// the provider (repository), the engine (control client, host channel, UDP
// reports), the event bus, the values shared with code that has no
// controller at hand, the clock, the random source, the machine, the
// language of the texts and the cache of remote pictures.
struct Services {
  Effects& effects;
  LocalStorage& storage;
  RequestRepository& repository;
  EngineControlClient& engine;
  S5ProxyPlugin& channel;
  SocketUDPUtils& udp;
  EventBus& events;
  SharedState& shared;
  const Clock& clock;
  RandomSource& random;
  DeviceInfo& device;
  LanguageSwitch& language;
  Delays& delays;
  ImageCache& images;
};

}  // namespace kiv::ui
