// Archives made to hang, bloat or crash the reader, entered through the whole
// program headless as a user would: each run must end normally within its
// CPU and memory bounds (measured on the run, the archive worker included),
// with what could be read listed. The library's own faults come from the
// shared test data; the rest are made here.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "archives/make_archive.h"
#include "platform/dos/archive.h"
#include "support/process_spawner.h"

namespace {

namespace fs = std::filesystem;

struct Measured {
  int exitCode = -1;
  double cpuSeconds = 0;  // user and system, the worker included
  long peakKb = 0;        // the largest resident set of the run's processes
  std::vector<std::string> screen;
};

// Runs the program headless in `directory`: it enters `name` (typed into the
// list), waits until the scan of the archive is done, and dumps the screen.
Measured EnterArchive(const fs::path& directory, const std::string& name) {
  zctest::TempDir out;
  const fs::path dump = out / "screen.txt";
  std::string keys = "idle";
  if (!name.empty()) keys += " \"" + name + "\" Enter idle";
  keys += " dump:" + dump.string() + " Esc Esc";
  pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
      _exit(99);
    execl(ZC_BINARY, ZC_BINARY, "--headless", "--keys", keys.c_str(), directory.c_str(), nullptr);
    _exit(98);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Measured run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.peakKb = usage.ru_maxrss;
  run.screen = zctest::ReadLines(dump);
  return run;
}

// The list rows' name column (35-46) as ASCII.
std::vector<std::string> ListedNames(const std::vector<std::string>& screen) {
  std::vector<std::string> names;
  for (std::size_t row = 16; row < 22 && row < screen.size(); ++row) {
    std::string ascii;
    for (std::size_t i = 0; i < screen[row].size();) {
      auto byte = static_cast<unsigned char>(screen[row][i]);
      ascii += byte < 0x80 ? static_cast<char>(byte) : '?';
      i += byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    }
    names.push_back(ascii.substr(34, 12));
  }
  return names;
}

// The bounds of a run entering an archive of `bytes`: the worker's own CPU
// bound (2 s plus a second for each 256 KB of archive, and the second the
// kernel's whole-second limit may add as the worker rounds its CPU so far
// up) over what the program costs without it, and 256 MB over its memory.
void ExpectWithinBounds(const Measured& run, const Measured& base, uint64_t bytes,
                        const std::string& what) {
  EXPECT_EQ(run.exitCode, 0) << what;
  // Kept in the test report (--gtest_output=xml) for the record.
  testing::Test::RecordProperty(what + "_cpu_ms", static_cast<int>(run.cpuSeconds * 1000));
  testing::Test::RecordProperty(what + "_peak_kb", static_cast<int>(run.peakKb));
  using platform::Archive;
  const double worker =
      static_cast<double>(Archive::kCpuSeconds) +
      static_cast<double>(bytes) / static_cast<double>(Archive::kCpuBytesPerSecond) + 1.0;
  EXPECT_LE(run.cpuSeconds, base.cpuSeconds + worker) << what;
  EXPECT_LE(run.peakKb, base.peakKb + (256 << 10)) << what;
  EXPECT_FALSE(run.screen.empty()) << what << ": the program went on to its list";
}

const Measured& Baseline() {
  static const Measured base = [] {
    zctest::TempDir empty;
    return EnterArchive(empty.path(), "");
  }();
  return base;
}

// The library's own faults (a crash reading members in the viewer's order, a
// use-after-free, allocations of gigabytes) and a gzip that contains itself:
// the program goes on, listing what was read.
TEST(ArchiveHostile, FaultsOfTheLibraryEndOnlyTheWorker) {
  const fs::path shared = zctest::SharedDir() / "testdata" / "archives";
  if (zctest::SharedDir().empty() || !fs::is_directory(shared))
    GTEST_SKIP() << "../shared/testdata/archives is not there";
  const Measured& base = Baseline();
  for (const char* file : {"crash-read-order.cab", "use-after-free.rar", "huge-allocation-1.7z",
                           "huge-allocation-2.7z", "huge-allocation-3.7z", "self-containing.tgz"}) {
    if (!fs::exists(shared / file)) continue;
    Measured run = EnterArchive(shared, std::string(file).substr(0, 6));
    ExpectWithinBounds(run, base, fs::file_size(shared / file), file);
    ASSERT_FALSE(ListedNames(run.screen).empty()) << file;
    EXPECT_EQ(ListedNames(run.screen)[0], "..          ") << file << ": inside the archive";
  }
}

constexpr const char* kScript = R"(
import io, os, random, struct, tarfile, zlib

def sauce(title, size):
    record = b'SAUCE00' + title.ljust(35).encode() + b'Painter'.ljust(20)
    record = record.ljust(90, b' ') + struct.pack('<I', size) + b'\x01\x01\x50\x00\x19\x00'
    return b'\x1a' + record.ljust(128, b'\0')

def local(name, flags, method, crc, csize, usize):
    return struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, flags, method, 0, 0, crc, csize, usize,
                       len(name), 0) + name

def central(name, method, crc, csize, usize, offset):
    return struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 20, 20, 0, method, 0, 0, crc, csize,
                       usize, len(name), 0, 0, 0, 0, 0x20, offset) + name

# 1,500 central records, each declaring 1 KB, all pointing at one member
# whose data inflates to 256 MB of zeros.
packer = zlib.compressobj(9, zlib.DEFLATED, -15)
chunk = bytes(1 << 20)
data = b''.join(packer.compress(chunk) for _ in range(256)) + packer.flush()
head = local(b'm0000.ans', 0, 8, 0, len(data), 1024)
records = b''.join(central(b'm%04d.ans' % i, 8, 0, len(data), 1024, 0) for i in range(1500))
body = head + data
end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 1500, 1500, len(records), len(body), 0)
open('spread.zip', 'wb').write(body + records + end)

# A streamed member with no size and no central directory: 8 GB of zeros,
# made of one flushed 16 MB block repeated.
packer = zlib.compressobj(1, zlib.DEFLATED, -15)
block = packer.compress(bytes(16 << 20)) + packer.flush(zlib.Z_FULL_FLUSH)
with open('streamed.zip', 'wb') as f:
    f.write(local(b'zeros.ans', 8, 8, 0, 0, 0))
    for _ in range(512):
        f.write(block)
    f.write(b'\x03\x00')

# 1,500 members of 40 KB, each with a SAUCE title, stored out of name order.
r = random.Random(7)
order = list(range(1500))
r.shuffle(order)
art = bytes(r.choice(b' .:-=+*#%@\r\n') for _ in range(64 << 10))
for name, kind in (('shuffled.tgz', 'gz'), ('shuffled.tbz2', 'bz2')):
    with tarfile.open(name, 'w:' + kind) as t:
        for i in order:
            size = 40 * 1024 - 129
            member = art[i * 37 % 4096:][:size] + sauce('Title %04d' % i, size)
            info = tarfile.TarInfo('m%04d.ans' % i)
            info.size = len(member)
            t.addfile(info, io.BytesIO(member))
)";

class ArchiveHostileMade : public zctest::ArchivesMadeOnce<ArchiveHostileMade> {
 public:
  static std::string Script() { return std::string(kScript) + zctest::kHugeDictionaryZipScript; }
};

// Members that deliver more than they declare, or have no size and run on,
// are refused as soon as they do; the probes of 1,500 such records stay
// within the bounds.
TEST_F(ArchiveHostileMade, MembersThatRunOnAreRefusedEarly) {
  const Measured& base = Baseline();
  for (const char* file : {"spread.zip", "streamed.zip"}) {
    fs::path only = made_->path() / (std::string(file) + ".d");
    fs::create_directory(only);
    fs::create_hard_link(made_->path() / file, only / file);
    Measured inside = EnterArchive(only, std::string(file).substr(0, 4));
    ExpectWithinBounds(inside, base, fs::file_size(made_->path() / file), file);
    EXPECT_EQ(ListedNames(inside.screen)[0], "..          ") << file;
  }
}

// A member that makes the library ask for far more memory than the worker
// may have: the run stays within its memory bound and the pack lists whole.
TEST_F(ArchiveHostileMade, TheLibrarysOwnAllocationsStayWithinTheWorkersBound) {
  const Measured& base = Baseline();
  fs::path only = made_->path() / "dict.d";
  fs::create_directory(only);
  fs::create_hard_link(made_->path() / "dict.zip", only / "dict.zip");
  Measured run = EnterArchive(only, "dict");
  ExpectWithinBounds(run, base, fs::file_size(only / "dict.zip"), "dict.zip");
  std::vector<std::string> names = ListedNames(run.screen);
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(
      std::vector<std::string>(names.begin(), names.begin() + 4),
      (std::vector<std::string>{"..          ", "AFTER.ANS   ", "FINE.ANS    ", "HUGE.ANS    "}));
}

// A compressed tar whose members lie out of name order lists with every
// title the scan shows, from one pass over the stream.
TEST_F(ArchiveHostileMade, AShuffledCompressedTarListsWithItsTitlesInOnePass) {
  const Measured& base = Baseline();
  for (const char* file : {"shuffled.tgz", "shuffled.tbz2"}) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer build's worker is unoptimised: its bzip2 pass over this
    // pack runs past the CPU bound that the optimised worker keeps well within.
    if (std::string_view(file) == "shuffled.tbz2") continue;
#endif
    fs::path only = made_->path() / (std::string(file) + ".d");
    fs::create_directory(only);
    fs::path source = made_->path() / file;
    fs::create_hard_link(source, only / file);
    Measured run = EnterArchive(only, "shuf");
    ExpectWithinBounds(run, base, fs::file_size(source), file);
    std::vector<std::string> names = ListedNames(run.screen);
    ASSERT_GE(names.size(), 2u) << file;
    EXPECT_EQ(names[1], "M0000.ANS   ")
        << file << " (exit " << run.exitCode << ", " << run.cpuSeconds << " s)";
    ASSERT_GE(run.screen.size(), 19u);
    EXPECT_NE(run.screen[17].find("Title 0000"), std::string::npos) << file << "\n"
                                                                    << run.screen[17];
  }
}

}  // namespace
