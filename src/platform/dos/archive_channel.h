// Messages between the DOS services and the archive worker (archive_worker.h),
// the helper process in which libarchive reads archives, over a stream
// socket. Every message is a fixed header of numbers followed by a text (a
// member path) and bytes (a member's data or tail); both ends are the same
// build on the same machine, so numbers go in the machine's own order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class ChannelKind : uint32_t {
  // Requests, to the worker.
  List = 1,        // every header: Entry and Tail messages, then End
  ExtractZip = 2,  // a = local header offset, b = byte limit, c = bytes it spans
  // bytes = ZipTailItem[]: a Tail for each (a = its index), then End
  ZipTails = 4,
  ExtractHeader = 3,  // a = header number, b = byte limit, text = stored path
  // Replies, from the worker.
  Hello = 10,  // status 1 when the library was loaded
  Entry = 11,  // a = header, b = declared size, c = EntryFlags, text = path
  Tail = 12,   // a = header, b = delivered size, status = DosError, bytes = tail
  End = 13,    // status = ListingEnd, b = member bytes the worker keeps
  Data = 14,   // status = DosError, bytes = the member
};

namespace entry_flags {
inline constexpr uint64_t kDirectory = 1;
inline constexpr uint64_t kEncrypted = 2;
inline constexpr uint64_t kSizeKnown = 4;
inline constexpr uint64_t kUnreadable = 8;  // a link or a member split across volumes
}  // namespace entry_flags

// One ZIP member whose tail is asked for: where its local header lies, the
// size it declared and how many bytes of the archive it spans at most.
struct ZipTailItem {
  uint64_t offset;
  uint64_t declared;
  uint64_t span;
};

enum class ListingEnd : uint32_t { Complete = 0, Damaged = 1, Cut = 2 };

struct ChannelMessage {
  ChannelKind kind = ChannelKind::Hello;
  uint32_t status = 0;
  uint64_t a = 0;
  uint64_t b = 0;
  uint64_t c = 0;
  uint64_t cpuSeconds = 0;  // requests: the CPU the worker may spend on it
  std::string text;
  std::vector<uint8_t> bytes;
};

// Sends one message; false when the other end has gone. Never raises SIGPIPE.
bool SendMessage(int socket, const ChannelMessage& message);

// Receives one message. `deadlineMs` is a CLOCK_MONOTONIC time in ms after
// which it gives up (or -1 to wait for ever); a message whose text or bytes
// exceed `byteLimit` is refused. False when the other end has gone, is late
// or sent something malformed.
bool ReceiveMessage(int socket, ChannelMessage& message, uint64_t byteLimit, int64_t deadlineMs);

// CLOCK_MONOTONIC now, in ms.
int64_t MonotonicMs();

}  // namespace platform
