#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

namespace kiv::ui {

// The engine reported extracted lines and they are being stored.
struct ApiHistoryListEvent {};
// The automatic batch binding must stop.
struct AutoProxyStopEvent {};

// The application's typed event bus (one per services bundle). An event
// reaches every subscriber of its type on a later turn of the event loop,
// never inside publish().
//
//   bus.subscribe<AutoProxyStopEvent>(this, [this](const AutoProxyStopEvent&) { ... });
//   bus.publish(AutoProxyStopEvent{});
//
// Subscribe and cancel on the UI thread; publish from any thread.
class EventBus : public QObject {
  Q_OBJECT
 public:
  using SubscriptionId = quint64;

  explicit EventBus(QObject* parent = nullptr);

  // `handler` runs for each later Event until cancel(), or until `context`
  // is destroyed when one is given.
  template <class Event>
  SubscriptionId subscribe(QObject* context, std::function<void(const Event&)> handler) {
    return addSubscriber(std::type_index(typeid(Event)), context,
                         [handler = std::move(handler)](const void* event) {
                           handler(*static_cast<const Event*>(event));
                         });
  }

  template <class Event>
  void publish(Event event) {
    post(std::type_index(typeid(Event)), std::make_shared<const Event>(std::move(event)));
  }

  void cancel(SubscriptionId id);

 private:
  struct Subscriber {
    SubscriptionId id;
    std::type_index type;
    bool hasContext;
    QPointer<QObject> context;
    std::function<void(const void*)> handler;
  };

  SubscriptionId addSubscriber(std::type_index type, QObject* context,
                               std::function<void(const void*)> handler);
  void post(std::type_index type, std::shared_ptr<const void> event);
  void deliver(std::type_index type, const std::shared_ptr<const void>& event);

  std::vector<Subscriber> subscribers_;
  SubscriptionId nextId_ = 1;
};

}  // namespace kiv::ui
