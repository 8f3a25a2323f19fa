#include "Proxy/engine.h"

#include <boost/asio/post.hpp>

#include <atomic>
#include <stdexcept>

#include "lib/control_server.h"
#include "lib/utils/log.h"

namespace kiv::engine::proxy {
namespace {

// How long the engine's end waits for its tasks to end before the loops are
// stopped (which then destroys whatever is left, closing its sockets).
constexpr auto kEndLimit = std::chrono::seconds(5);

std::atomic<Engine*> currentEngine{nullptr};

}  // namespace

EngineState& EngineState::instance() { return Engine::current()->state(); }

Engine::Engine() {
  Engine* none = nullptr;
  if (!currentEngine.compare_exchange_strong(none, this)) {
    throw std::logic_error("one engine at a time");
  }
  sizeDescriptorBudget();
}

Engine::~Engine() {
  runtime_.runOnControlAndWait([] { Reset(); });
  if (!state_.tasks.endAll(kEndLimit)) logLine("engine end: tasks still running were dropped");
  runtime_.shutdown();
  currentEngine.store(nullptr);
}

Engine* Engine::current() { return currentEngine.load(); }

void Engine::start(StartArguments arguments) {
  boost::asio::post(runtime_.control(), [this, arguments = std::move(arguments)] {
    // The host raises the process's limit before it starts the engine.
    sizeDescriptorBudget();
    state_.lastStart = InitProxy(arguments);
  });
}

StartOutcome Engine::lastStartOutcome() {
  StartOutcome outcome;
  runtime_.runOnControlAndWait([this, &outcome] { outcome = state_.lastStart; });
  return outcome;
}

void Engine::reset() {
  runtime_.runOnControlAndWait([this] {
    Reset();
    state_.lastStart = {.reason = "stopped"};
  });
}

void Engine::setLimits(const EngineLimits& limits) {
  runtime_.runOnControlAndWait([this, &limits] {
    state_.limits = limits;
    state_.handshakes.setCap(limits.proxyHandshakes);
    sizeDescriptorBudget();
    for (const auto& server : state_.controlServers) server->setLimits(limits.control);
  });
}

void Engine::sizeDescriptorBudget() {
  runtime_.descriptors().setCapacity(DescriptorBudget::forSoftLimit(
      DescriptorBudget::softLimit(), state_.limits.control.connections));
}

}  // namespace kiv::engine::proxy
