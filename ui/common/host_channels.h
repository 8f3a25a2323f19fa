#pragma once

namespace kiv::channels {
class ChannelHub;
}

namespace kiv::ui {

// The host program's channels ("s5_proxy_plugin", "s5_openfile_plugin"),
// handed over when the host starts the user interface. Null before that,
// and in tests that install none.
channels::ChannelHub* hostChannelHub();
void setHostChannelHub(channels::ChannelHub* hub);

}  // namespace kiv::ui
