// Framing of archive worker messages over a stream socket.
#include "platform/dos/archive_channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <time.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

struct Header {
  uint32_t kind;
  uint32_t status;
  uint64_t a;
  uint64_t b;
  uint64_t c;
  uint64_t cpuSeconds;
  uint64_t textBytes;
  uint64_t dataBytes;
};

bool SendAll(int socket, const void* data, std::size_t count) {
  const auto* at = static_cast<const uint8_t*>(data);
  while (count > 0) {
    ssize_t sent = ::send(socket, at, count, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    at += sent;
    count -= static_cast<std::size_t>(sent);
  }
  return true;
}

bool ReceiveAll(int socket, void* data, std::size_t count, int64_t deadlineMs) {
  auto* at = static_cast<uint8_t*>(data);
  while (count > 0) {
    if (deadlineMs >= 0) {
      int64_t left = deadlineMs - MonotonicMs();
      if (left <= 0) return false;
      pollfd wait{socket, POLLIN, 0};
      int ready = ::poll(&wait, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return false;
    }
    ssize_t got = ::recv(socket, at, count, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    count -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

int64_t MonotonicMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool SendMessage(int socket, const ChannelMessage& message) {
  Header header{static_cast<uint32_t>(message.kind),
                message.status,
                message.a,
                message.b,
                message.c,
                message.cpuSeconds,
                message.text.size(),
                message.bytes.size()};
  return SendAll(socket, &header, sizeof header) &&
         SendAll(socket, message.text.data(), message.text.size()) &&
         SendAll(socket, message.bytes.data(), message.bytes.size());
}

bool ReceiveMessage(int socket, ChannelMessage& message, uint64_t byteLimit, int64_t deadlineMs) {
  Header header{};
  if (!ReceiveAll(socket, &header, sizeof header, deadlineMs)) return false;
  if (header.textBytes > byteLimit || header.dataBytes > byteLimit) return false;
  message.kind = static_cast<ChannelKind>(header.kind);
  message.status = header.status;
  message.a = header.a;
  message.b = header.b;
  message.c = header.c;
  message.cpuSeconds = header.cpuSeconds;
  message.text.resize(header.textBytes);
  message.bytes.resize(header.dataBytes);
  return ReceiveAll(socket, message.text.data(), message.text.size(), deadlineMs) &&
         ReceiveAll(socket, message.bytes.data(), message.bytes.size(), deadlineMs);
}

}  // namespace platform
