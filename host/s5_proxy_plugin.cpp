/*
 * Answers a channel's method calls and hands the engine work to engineQueue_ instead of doing it
 * in the handler. A start is parsed first, then posted; its outcome travels back through replies_,
 * and only then is the caller answered. A close is posted to the same queue but answered at once.
 */
#include "host/s5_proxy_plugin.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QVariantMap>
#include <QScreen>

#include <cstdio>

namespace kiv::host {

S5ProxyPlugin::S5ProxyPlugin(std::shared_ptr<EngineCalls> engine, ScreenWidthSource screenWidth)
    : engine_(std::move(engine)), screenWidth_(std::move(screenWidth)) {}

S5ProxyPlugin::~S5ProxyPlugin() {
  // The handler holds a bare this, so it must leave the hub before the plugin goes; hub_ turns
  // null by itself if the hub went first.
  if (hub_) hub_->setHandler(QLatin1String(kChannel), {});
}

void S5ProxyPlugin::registerOn(channels::ChannelHub& hub) {
  hub_ = &hub;
  hub.setHandler(QLatin1String(kChannel), [this](const QString& method, const QVariant& arguments,
                                                 channels::ReplyCallback reply) {
    handleMethodCall(method, arguments, reply);
  });
}

void S5ProxyPlugin::handleMethodCall(const QString& method, const QVariant& arguments,
                                     const channels::ReplyCallback& reply) {
  if (method == QLatin1String("start")) {
    ParsedStartArguments parsed = parseStartArguments(arguments);
    if (!parsed.arguments) {
      reply(channels::ChannelReply::failure(QLatin1String(kInvalidArgumentsCode), parsed.error));
      return;
    }
    launchEngine(std::move(*parsed.arguments), reply);
  } else if (method == QLatin1String("close")) {
    stopEngine();
    reply(channels::ChannelReply::success(QStringLiteral("")));
  } else if (method == QLatin1String("screen")) {
    // "%f" writes six decimals, so a width of 1920 is answered as "1920.000000".
    reply(channels::ChannelReply::success(QString::asprintf("%f", screenWidth_())));
  } else {
    reply(channels::ChannelReply::success(QStringLiteral("")));
  }
}

double S5ProxyPlugin::mainScreenVisibleWidth() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry().width() : 1920.0;
}

void S5ProxyPlugin::launchEngine(EngineStartArguments arguments, channels::ReplyCallback reply) {
  // The queue is drained before replies_ goes, and an answer still queued
  // for it then is dropped with it.
  QObject* replies = &replies_;
  // The task holds its own share of the engine and copies of the rest, and does not touch the
  // plugin itself.
  engineQueue_.post([engine = engine_, arguments = std::move(arguments), replies, reply] {
    std::printf("----------------------------startProxy----------------------------\n");
    std::fflush(stdout);
    const EngineStartOutcome outcome = engine->init(arguments);
    // Queued, so the reply runs later from the event loop of the thread replies_ lives on, not
    // inside this task.
    QMetaObject::invokeMethod(
        replies,
        [reply, outcome] {
          if (outcome.serving) {
            reply(channels::ChannelReply::success(
                QVariantMap{{QStringLiteral("reportPort"), int(outcome.reportPort)}}));
          } else {
            reply(channels::ChannelReply::failure(QLatin1String(kEngineNotStartedCode),
                                                  outcome.reason));
          }
        },
        Qt::QueuedConnection);
  });
}

void S5ProxyPlugin::stopEngine() {
  // Nothing reports back from here: the answer to "close" does not tell that the reset has run.
  engineQueue_.post([engine = engine_] { engine->reset(); });
}

}  // namespace kiv::host
