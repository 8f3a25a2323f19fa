#include "utils/event_bus.h"

#include <algorithm>

namespace kiv::ui {

EventBus::EventBus(QObject* parent) : QObject(parent) {}

EventBus::SubscriptionId EventBus::addSubscriber(std::type_index type, QObject* context,
                                                 std::function<void(const void*)> handler) {
  const SubscriptionId id = nextId_++;
  subscribers_.push_back({id, type, context != nullptr, context, std::move(handler)});
  return id;
}

void EventBus::cancel(SubscriptionId id) {
  std::erase_if(subscribers_, [id](const Subscriber& s) { return s.id == id; });
}

void EventBus::post(std::type_index type, std::shared_ptr<const void> event) {
  // Always queued, even on the bus's own thread: a publisher never runs its
  // subscribers inside its own call.
  QMetaObject::invokeMethod(
      this, [this, type, event = std::move(event)] { deliver(type, event); }, Qt::QueuedConnection);
}

void EventBus::deliver(std::type_index type, const std::shared_ptr<const void>& event) {
  std::erase_if(subscribers_, [](const Subscriber& s) { return s.hasContext && !s.context; });
  // Handlers may subscribe or cancel while this runs: walk a list of ids and
  // look each one up again before calling it.
  std::vector<SubscriptionId> ids;
  for (const Subscriber& s : subscribers_) {
    if (s.type == type) ids.push_back(s.id);
  }
  for (const SubscriptionId id : ids) {
    const auto it = std::find_if(subscribers_.begin(), subscribers_.end(),
                                 [id](const Subscriber& s) { return s.id == id; });
    if (it == subscribers_.end() || (it->hasContext && !it->context)) continue;
    const auto handler = it->handler;  // a copy: the handler may cancel itself
    handler(event.get());
  }
}

}  // namespace kiv::ui
