/*
 * Adds close-on-exec to an open socket's descriptor, keeping the descriptor flags it already has.
 */
#pragma once

#include <fcntl.h>

namespace kiv::engine {

template <class Socket>
void markCloseOnExec(Socket& socket) {
  if (!socket.is_open()) return;
  const int fd = socket.native_handle();
  const int flags = ::fcntl(fd, F_GETFD);
  if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

}  // namespace kiv::engine
