/*
 * Holds one process-wide QPointer to the hub without owning it, so lookups return null once the
 * hub is destroyed.
 */
#include "common/host_channels.h"

#include "channels/channel_hub.h"

#include <QPointer>

namespace kiv::ui {
namespace {

QPointer<channels::ChannelHub>& currentHub() {
  static QPointer<channels::ChannelHub> hub;
  return hub;
}

}  // namespace

channels::ChannelHub* hostChannelHub() { return currentHub().data(); }

void setHostChannelHub(channels::ChannelHub* hub) { currentHub() = hub; }

}  // namespace kiv::ui
