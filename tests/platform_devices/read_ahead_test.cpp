// File reads through the handle table's read-ahead buffers: the bytes and
// counts a program gets must be those of plain host reads, at buffer edges,
// after seeks inside and outside the buffer, at the end of the file and
// when the host fails part-way.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/dos/buffered_file.h"
#include "platform/dos/handle_table.h"
#include "support/process_spawner.h"

namespace {

using platform::BufferedFile;
using platform::DosError;
using platform::HandleTable;

// Every byte tells its offset apart from its neighbours' and from offsets
// 256 or 64 K away.
uint8_t Pattern(uint32_t offset) {
  return static_cast<uint8_t>(offset ^ (offset >> 8) * 7 ^ (offset >> 16) * 13);
}

constexpr uint32_t kFileSize = 3 * BufferedFile::kCapacity + 123;
constexpr uint32_t kFirst = BufferedFile::kFirstReadAhead;

class ReadAheadTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string bytes(kFileSize, '\0');
    for (uint32_t i = 0; i < kFileSize; ++i) bytes[i] = static_cast<char>(Pattern(i));
    zctest::WriteFile(dir_ / "pattern.bin", bytes);
    ASSERT_EQ(files_.Open((dir_ / "pattern.bin").string(), handle_), DosError::None);
  }

  // Reads `count` bytes and checks them against the file from the model's
  // position; the result is how many arrived.
  uint32_t ReadAndCheck(uint32_t count) {
    std::vector<uint8_t> buffer(count + 1, 0xEE);
    uint32_t got = 12345;
    EXPECT_EQ(files_.Read(handle_, buffer.data(), count, got), DosError::None);
    uint32_t expected = position_ >= kFileSize ? 0 : std::min(count, kFileSize - position_);
    EXPECT_EQ(got, expected) << "read of " << count << " at " << position_;
    for (uint32_t i = 0; i < std::min(got, count); ++i) {
      if (buffer[i] != Pattern(position_ + i)) {
        ADD_FAILURE() << "byte " << position_ + i << " of a read of " << count << " at "
                      << position_;
        break;
      }
    }
    EXPECT_EQ(buffer[count], 0xEE) << "written past the count";
    position_ += got;
    return got;
  }
  void Seek(uint32_t position) {
    EXPECT_EQ(files_.Seek(handle_, position), DosError::None);
    position_ = position;
  }

  zctest::TempDir dir_;
  HandleTable files_;
  uint16_t handle_ = 0;
  uint32_t position_ = 0;
};

TEST_F(ReadAheadTest, EdgesOfTheBuffer) {
  struct Step {
    bool seek;
    uint32_t value;  // position, or count
  };
  const Step steps[] = {
      {false, 1},
      {false, kFirst - 2},  // up to the last buffered byte
      {false, 2},           // straddles the end: one old byte, one new
      {true, 10},           // back, outside the buffer
      {false, 3},
      {true, kFirst},  // forward, inside it
      {false, 7},
      {true, kFirst + 10},  // its end exactly: nothing is lost there
      {false, 1},
      {true, kFirst + 9},  // one before its start
      {false, 1},
      {false, kFirst + 3},                    // the rest of the buffer and a new one
      {false, BufferedFile::kCapacity + 17},  // the buffer, then straight to the caller
      {true, 0},
      {false, 0},  // nothing asked, nothing read
      {false, 300},
      {true, kFileSize - 100},  // a buffer that fills only in part
      {false, 10},
      {false, 200},  // short: 90 bytes
      {false, 5},    // at the end: none, and again none
      {false, 5},
      {true, kFileSize - 1},  // back inside the last buffer
      {false, 2},
      {true, kFileSize + 999},  // past the end
      {false, 4},
      {true, 3 * kFirst},  // and back
      {false, 2 * BufferedFile::kCapacity},
  };
  for (const Step& step : steps) {
    if (step.seek) {
      Seek(step.value);
    } else {
      ReadAndCheck(step.value);
    }
    if (HasFailure()) return;
  }
}

// A long run of reads and seeks of mixed sizes, against the file itself.
TEST_F(ReadAheadTest, MixedReadsAndSeeksMatchTheFile) {
  const uint32_t sizes[] = {1, 2, 3, 255, 256, kFirst - 1, kFirst, kFirst + 1, 70000};
  std::mt19937 random(11);
  for (int step = 0; step < 3000 && !HasFailure(); ++step) {
    switch (random() % 4) {
      case 0:  // anywhere, a little past the end included
        Seek(static_cast<uint32_t>(random() % (kFileSize + 2000)));
        break;
      case 1:  // a little way back or forward
        Seek(static_cast<uint32_t>(
            std::max<int64_t>(0, int64_t{position_} + static_cast<int>(random() % 9000) - 6000)));
        break;
      default:
        ReadAndCheck(sizes[random() % std::size(sizes)]);
        break;
    }
  }
}

// Host read errors are met by the call that reaches them. The host file is
// this process's own memory through /proc/self/mem: a mapped page followed
// by an unmapped one, whose first byte cannot be read.
TEST(ReadAheadErrors, ReportedByTheCallThatReachesThem) {
  const long page = ::sysconf(_SC_PAGESIZE);
  void* mapped = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
  if (mapped == MAP_FAILED) GTEST_SKIP() << "no mapping below 4 GB";
  auto* bytes = static_cast<uint8_t*>(mapped);
  for (long i = 0; i < page; ++i) bytes[i] = static_cast<uint8_t>(i * 3);
  ::munmap(bytes + page, page);
  const auto hole = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bytes + page));

  HandleTable files;
  uint16_t handle = 0;
  if (files.Open("/proc/self/mem", handle) != DosError::None) {
    ::munmap(bytes, page);
    GTEST_SKIP() << "/proc/self/mem cannot be opened";
  }
  uint8_t buffer[16] = {};
  uint32_t got = 99;
  // Ahead of the hole: the call is served, the read-ahead stops short.
  ASSERT_EQ(files.Seek(handle, hole - 12), DosError::None);
  ASSERT_EQ(files.Read(handle, buffer, 5, got), DosError::None);
  EXPECT_EQ(got, 5u);
  EXPECT_EQ(buffer[0], static_cast<uint8_t>((page - 12) * 3));
  // Into the hole: the bytes before it, and the error.
  EXPECT_EQ(files.Read(handle, buffer, 10, got), DosError::ReadFault);
  EXPECT_EQ(got, 7u);
  EXPECT_EQ(buffer[6], static_cast<uint8_t>((page - 1) * 3));
  EXPECT_EQ(files.Read(handle, buffer, 1, got), DosError::ReadFault);
  EXPECT_EQ(got, 0u);
  // Seeking back into what was read before the error still works.
  ASSERT_EQ(files.Seek(handle, hole - 2), DosError::None);
  EXPECT_EQ(files.Read(handle, buffer, 2, got), DosError::None);
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(buffer[1], static_cast<uint8_t>((page - 1) * 3));
  // A read that needs the host straight away.
  ASSERT_EQ(files.Seek(handle, hole + 1), DosError::None);
  EXPECT_EQ(files.Read(handle, buffer, 16, got), DosError::ReadFault);
  EXPECT_EQ(got, 0u);
  files.CloseAll();
  ::munmap(bytes, page);
}

}  // namespace
