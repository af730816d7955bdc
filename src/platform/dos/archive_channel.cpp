// Framing of archive worker messages over a stream socket.
#include "platform/dos/archive_channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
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

bool ReceiveAll(int socket, void* data, std::size_t count, int64_t deadlineMs) {
  auto* at = static_cast<uint8_t*>(data);
  while (count > 0) {
    // What has arrived is taken at once; only an empty socket is waited on.
    ssize_t got = ::recv(socket, at, count, deadlineMs >= 0 ? MSG_DONTWAIT : 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      int64_t left = deadlineMs - MonotonicMs();
      if (left <= 0) return false;
      pollfd wait{socket, POLLIN, 0};
      int ready = ::poll(&wait, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return false;
      continue;
    }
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
  // One call for the whole message where the socket takes it.
  iovec parts[3] = {{&header, sizeof header},
                    {const_cast<char*>(message.text.data()), message.text.size()},
                    {const_cast<uint8_t*>(message.bytes.data()), message.bytes.size()}};
  std::size_t first = 0;
  while (first < 3) {
    msghdr out{};
    out.msg_iov = parts + first;
    out.msg_iovlen = 3 - first;
    ssize_t sent = ::sendmsg(socket, &out, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0) return false;
    auto left = static_cast<std::size_t>(sent);
    while (first < 3 && left >= parts[first].iov_len) left -= parts[first++].iov_len;
    if (first < 3) {
      parts[first].iov_base = static_cast<uint8_t*>(parts[first].iov_base) + left;
      parts[first].iov_len -= left;
    }
  }
  return true;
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
