#pragma once

#include "channels/channel_hub.h"
#include "host/engine_calls.h"
#include "host/serial_task_queue.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace kiv::host {

// Handler of the channel "s5_proxy_plugin": the only road by which the user
// interface starts and stops the engine.
//  "start"  (ten texts)  checks them and queues the engine start; answers once
//                        the start has ended: {"reportPort": the UDP port the
//                        engine's reports come from} when it serves, else the
//                        error kEngineNotStartedCode with the engine's reason.
//                        Bad arguments answer an error and start nothing.
//  "close"               queues the engine reset, answers "" at once.
//  "screen"              answers the main screen's visible width as "%f".
//  anything else         answers "".
class S5ProxyPlugin {
 public:
  static constexpr char kChannel[] = "s5_proxy_plugin";
  static constexpr char kInvalidArgumentsCode[] = "INVALID_ARGUMENTS";
  static constexpr char kEngineNotStartedCode[] = "ENGINE_NOT_STARTED";

  using ScreenWidthSource = std::function<double()>;

  explicit S5ProxyPlugin(std::shared_ptr<EngineCalls> engine,
                         ScreenWidthSource screenWidth = &mainScreenVisibleWidth);
  // Removes its handler and waits for the queued engine calls.
  ~S5ProxyPlugin();
  S5ProxyPlugin(const S5ProxyPlugin&) = delete;
  S5ProxyPlugin& operator=(const S5ProxyPlugin&) = delete;

  void registerOn(channels::ChannelHub& hub);
  void handleMethodCall(const QString& method, const QVariant& arguments,
                        const channels::ReplyCallback& reply);

  // Width of the primary screen without panels and docks; 1920 without a screen.
  static double mainScreenVisibleWidth();

 private:
  void launchEngine(EngineStartArguments arguments, channels::ReplyCallback reply);
  void stopEngine();

  std::shared_ptr<EngineCalls> engine_;
  ScreenWidthSource screenWidth_;
  QPointer<channels::ChannelHub> hub_;
  // Lives on the UI thread: the engine's answers are delivered through it.
  QObject replies_;
  SerialTaskQueue engineQueue_;  // last: drained before the engine it calls goes away
};

}  // namespace kiv::host
