#pragma once

#include "channels/channel_hub.h"

#include <QTest>

#include <optional>

namespace kiv::test {

// Calls a method through the hub and waits (generously) for its answer.
inline std::optional<channels::ChannelReply> callAndWait(channels::ChannelHub& hub,
                                                         const QString& channel,
                                                         const QString& method,
                                                         const QVariant& arguments = {}) {
  std::optional<channels::ChannelReply> answer;
  hub.invoke(channel, method, arguments,
             [&answer](const channels::ChannelReply& reply) { answer = reply; });
  // A missing answer is returned as such; callers assert on it.
  (void)QTest::qWaitFor([&answer] { return answer.has_value(); }, 10000);
  return answer;
}

}  // namespace kiv::test
