// Archives as directories of the emulated DOS: listing, entering and
// leaving, nested archives, reading members through file handles, the
// formats that open, and the limits that keep a hostile archive harmless.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "archives/make_archive.h"
#include "platform/dos/archive.h"
#include "platform/dos/archive_library.h"
#include "platform/dos/dos.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "support/process_spawner.h"

namespace {

using platform::DosError;
using platform::Machine;
using platform::MachineBinding;
using platform::MachineConfig;
using platform::SearchRecord;
using V = std::vector<std::string>;

namespace fs = std::filesystem;

// A nested pack: a ZIP with a subdirectory, a long name, a ZIP inside it and
// a tar inside that.
constexpr const char* kPackScript = R"(
import io, tarfile, zipfile
def tar_bytes(members):
    out = io.BytesIO()
    with tarfile.open(fileobj=out, mode='w') as t:
        for name, data in members:
            info = tarfile.TarInfo(name); info.size = len(data)
            t.addfile(info, io.BytesIO(data))
    return out.getvalue()
inner = io.BytesIO()
with zipfile.ZipFile(inner, 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('deep.ans', b'DEEP' * 100)
    z.writestr('deeper.tar', tar_bytes([('x/bottom.ans', b'BOTTOM')]))
with zipfile.ZipFile('pack.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('art/', b'')
    z.writestr('art/one.ans', b'ONE')
    z.writestr('Long Member Name.ans', b'0123456789' * 50)
    z.writestr('pic.gif', b'GIF89a')
    z.writestr('inner.zip', inner.getvalue())
open('plain.txt', 'wb').write(b'plain')
import os
os.makedirs('real.zip', exist_ok=True)
open('real.zip/host.ans', 'wb').write(b'host')
)";

// Gives each test its own directory holding pack.zip, plain.txt and a host directory named
// real.zip, with a machine started there and bound. The platform calls take no machine argument,
// so they work only while a binding is alive, and relative names resolve against the start
// directory.
class ArchiveDos : public testing::Test {
 protected:
  void SetUp() override {
    // Both a skip and a failed assertion in SetUp keep the test body from running, so the tests
    // can count on the pack and the machine being there.
    if (!zctest::HaveTool("python3")) GTEST_SKIP() << "python3 is not installed";
    ASSERT_TRUE(zctest::RunPython(dir_.path(), kPackScript));
    Start();
  }
  void Start() {
    // The old binding refers to the old machine, so it has to go before machine_ is replaced. This
    // matters when a test calls Start() a second time.
    binding_.reset();
    MachineConfig config;
    config.startDirectory = dir_.path().string();
    machine_ = std::make_unique<Machine>(config);
    binding_ = std::make_unique<MachineBinding>(*machine_);
    // Can be asked only once the binding exists. The tests append to this DOS spelling of the
    // start directory, as in start_ + "\\PACK.ZIP", instead of building one from the host path.
    start_ = platform::CurrentDirectory();
  }

  // Renders each entry found as its name, the attributes in hex and the size, so that one
  // comparison covers all three: PLAIN.TXT[20]5 is an archive-bit file of 5 bytes. Bit 10h marks a
  // directory and 01h a read-only file. The default mask lets directories in beside the files; a
  // mask of 20h leaves them out.
  static V List(const std::string& pattern = "*.*", uint8_t mask = 0x10) {
    V names;
    SearchRecord record;
    // Any error ends the loop, not just the end of the search, so a search that fails at once
    // gives an empty list. A directory that exists still gives "." and "..", which tells the two
    // apart.
    for (DosError e = platform::FindFirst(pattern, mask, record); e == DosError::None;
         e = platform::FindNext(record)) {
      char tail[24];
      std::snprintf(tail, sizeof tail, "[%02X]%d", record.attributes, record.size);
      names.push_back(record.name + tail);
    }
    return names;
  }

  // The whole of a file as DOS reads it, or the error of its opening.
  static std::string Slurp(const std::string& name, DosError* error = nullptr) {
    uint16_t handle = 0;
    DosError opened = platform::OpenFile(name, handle);
    // Stored before the early return and on success too, so the caller's variable never keeps an
    // older result. Without it a failed open and an empty file both come back as an empty string.
    if (error) *error = opened;
    if (opened != DosError::None) return {};
    std::string bytes;
    // Smaller than some of the members on purpose of the loop below: the 400 bytes of DEEP.ANS
    // arrive as 300, then 100, then a read of 0 that ends it.
    char block[300];
    uint32_t got = 0;
    while (platform::ReadFile(handle, block, sizeof block, got) == DosError::None && got > 0)
      bytes.append(block, got);
    platform::CloseFile(handle);
    return bytes;
  }

  // Members are destroyed in reverse order: the binding first, then the machine it refers to, and
  // the directory last. Keep binding_ declared after machine_.
  zctest::TempDir dir_;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<MachineBinding> binding_;
  std::string start_;
};

TEST_F(ArchiveDos, AnArchiveListsAsADirectoryAndIsEnteredAndLeft) {
  EXPECT_EQ(List(), (V{".[10]0", "..[10]0", "PACK.ZIP[10]0", "PLAIN.TXT[20]5", "REAL.ZIP[10]0"}));
  EXPECT_EQ(List("REAL.ZIP\\*.*"), (V{".[10]0", "..[10]0", "HOST.ANS[20]4"}))
      << "a host directory of an archive's name stays one";
  EXPECT_EQ(List("*.*", 0x20), (V{"PLAIN.TXT[20]5"})) << "never among the plain files";

  ASSERT_EQ(platform::ChangeDirectory("pack.zip"), DosError::None);
  EXPECT_EQ(platform::CurrentDirectory(), start_ + "\\PACK.ZIP");
  // The long name loses its spaces and is cut to six characters plus ~1. Its 500 bytes are the ten
  // digits written 50 times. Members carry 21h where host files carry 20h: they are read-only as
  // well.
  EXPECT_EQ(List(), (V{".[10]0", "..[10]0", "ART[10]0", "INNER.ZIP[10]0", "LONGME~1.ANS[21]500",
                       "PIC.GIF[21]6"}));
  EXPECT_EQ(List("*.ANS", 0x20), (V{"LONGME~1.ANS[21]500"}));

  ASSERT_EQ(platform::ChangeDirectory("ART"), DosError::None);
  EXPECT_EQ(platform::CurrentDirectory(), start_ + "\\PACK.ZIP\\ART");
  EXPECT_EQ(List(), (V{".[10]0", "..[10]0", "ONE.ANS[21]3"}));
  EXPECT_EQ(Slurp("ONE.ANS"), "ONE");
  // The parent step is taken inside the archive, from ART to the root of PACK.ZIP.
  EXPECT_EQ(Slurp("..\\PIC.GIF"), "GIF89a");

  // The first step leaves ART for the archive's root, the second leaves the archive for the host
  // directory around it.
  ASSERT_EQ(platform::ChangeDirectory(".."), DosError::None);
  ASSERT_EQ(platform::ChangeDirectory(".."), DosError::None);
  EXPECT_EQ(platform::CurrentDirectory(), start_);
  // The DOS path alone could look right while the host side still pointed elsewhere, so both are
  // compared.
  EXPECT_EQ(machine_->dos().CurrentHostDirectory(), dir_.path().string());

  // Errors as for host directories.
  for (const char* bad : {"PACK.ZIP\\NOWHERE", "PACK.ZIP\\PIC.GIF", "PLAIN.TXT"})
    EXPECT_EQ(platform::ChangeDirectory(bad), DosError::PathNotFound) << bad;
  DosError error = DosError::None;
  Slurp("PACK.ZIP", &error);
  EXPECT_EQ(error, DosError::AccessDenied) << "an archive opens as a directory would";
  Slurp("PACK.ZIP\\MISSING.ANS", &error);
  EXPECT_EQ(error, DosError::FileNotFound);
  // The failed changes and opens above must not have moved the current directory.
  EXPECT_EQ(platform::CurrentDirectory(), start_);
}

TEST_F(ArchiveDos, ArchivesInsideArchivesOpenTheSameWay) {
  // One change crosses two archive borders, with no stop in PACK.ZIP first.
  ASSERT_EQ(platform::ChangeDirectory("PACK.ZIP\\INNER.ZIP"), DosError::None);
  EXPECT_EQ(List(), (V{".[10]0", "..[10]0", "DEEP.ANS[21]400", "DEEPER.TAR[10]0"}));
  // The tar stores only x/bottom.ans and no entry for x itself, so the directory X has to be
  // derived from the member's path.
  ASSERT_EQ(platform::ChangeDirectory("DEEPER.TAR\\X"), DosError::None);
  EXPECT_EQ(platform::CurrentDirectory(), start_ + "\\PACK.ZIP\\INNER.ZIP\\DEEPER.TAR\\X");
  EXPECT_EQ(Slurp("BOTTOM.ANS"), "BOTTOM");
  // Three steps up undo X, DEEPER.TAR and INNER.ZIP, which leaves PACK.ZIP as the current
  // directory.
  ASSERT_EQ(platform::ChangeDirectory("..\\..\\.."), DosError::None);
  EXPECT_EQ(platform::CurrentDirectory(), start_ + "\\PACK.ZIP");
  // Absolute DOS paths through two archives.
  std::string deep;
  for (int i = 0; i < 100; ++i) deep += "DEEP";
  EXPECT_EQ(Slurp(start_ + "\\PACK.ZIP\\INNER.ZIP\\DEEP.ANS"), deep);
}

TEST_F(ArchiveDos, MembersReadThroughHandlesWithSizeAndSeek) {
  uint16_t handle = 0;
  ASSERT_EQ(platform::OpenFile("PACK.ZIP\\LONGME~1.ANS", handle), DosError::None);
  uint32_t size = 0;
  EXPECT_EQ(platform::FileSize(handle, size), DosError::None);
  EXPECT_EQ(size, 500u);
  char buffer[16] = {};
  uint32_t got = 0;
  // The member repeats 0123456789, so the byte at an offset is that offset modulo 10. From 495
  // only 5 of the 16 bytes asked for remain; from 3 the buffer fills with offsets 3 to 18. Seeking
  // to the end or beyond it succeeds, and the read then gives 0 bytes without an error.
  const std::pair<uint32_t, std::string> reads[] = {
      {495, "56789"}, {3, "3456789012345678"}, {500, ""}, {70000, ""}};
  for (const auto& [at, bytes] : reads) {
    EXPECT_EQ(platform::SeekFile(handle, at), DosError::None);
    EXPECT_EQ(platform::ReadFile(handle, buffer, sizeof buffer, got), DosError::None);
    EXPECT_EQ(std::string(buffer, got), bytes) << at;
  }
  EXPECT_EQ(platform::CloseFile(handle), DosError::None);
  EXPECT_EQ(platform::ReadFile(handle, buffer, 1, got), DosError::InvalidHandle);

  // Each handle holds its own copy; the table still runs out at 20.
  std::vector<uint16_t> handles;
  // The handle used above is closed by now, so the count starts from a full set of free handles.
  // The loop stops at the first error of any kind; the open after it checks that the error is the
  // right one.
  while (platform::OpenFile("PACK.ZIP\\PIC.GIF", handle) == DosError::None)
    handles.push_back(handle);
  EXPECT_EQ(handles.size(), 20u);
  EXPECT_EQ(platform::OpenFile("PACK.ZIP\\PIC.GIF", handle), DosError::TooManyOpenFiles);
  for (uint16_t h : handles) platform::CloseFile(h);
}

TEST_F(ArchiveDos, AnArchiveChangedOnTheHostIsReadAgain) {
  // The current directory stays inside the archive while the host file is replaced and later
  // removed under it.
  ASSERT_EQ(platform::ChangeDirectory("PACK.ZIP"), DosError::None);
  ASSERT_EQ(List().size(), 6u);
  // The new file's time is set back to one second after the epoch. A check that reread only
  // archives with a newer time would go on showing the old six entries.
  ASSERT_TRUE(zctest::RunPython(dir_.path(), R"(
import zipfile, os
with zipfile.ZipFile('pack.zip', 'w') as z:
    z.writestr('fresh.ans', b'new')
os.utime('pack.zip', (1, 1))
)"));
  EXPECT_EQ(List(), (V{".[10]0", "..[10]0", "FRESH.ANS[21]3"}));
  EXPECT_EQ(Slurp("FRESH.ANS"), "new");
  // Gone altogether: it lists as empty and can be left.
  fs::remove(dir_ / "pack.zip");
  EXPECT_EQ(List(), (V{".[10]0", "..[10]0"}));
  EXPECT_EQ(platform::ChangeDirectory(".."), DosError::None);
  EXPECT_EQ(platform::CurrentDirectory(), start_);
}

// Without libarchive (the loader pointed at a library that is not there) an
// archive is an empty directory, ZIPs and tars alike, that can be entered
// and left; with it back, the same archives list again.
TEST_F(ArchiveDos, WithoutTheLibraryAnArchiveIsAnEmptyDirectory) {
  ASSERT_TRUE(zctest::RunPython(dir_.path(), R"(
import io, tarfile
with tarfile.open('tiny.tgz', 'w:gz') as t:
    info = tarfile.TarInfo('in/tar.ans'); info.size = 3
    t.addfile(info, io.BytesIO(b'TAR'))
)"));
  // The library name outlives this test's machine, so it is put back by a destructor: a failed
  // ASSERT returns from the test early and would skip a plain call at the end.
  struct Restore {
    ~Restore() { platform::SetArchiveLibraryName(platform::kArchiveLibraryName); }
  } restore;
  platform::SetArchiveLibraryName("libzc-no-such-library.so.0");
  // SetUp built its machine under the real library name, so another takes its place before
  // anything is listed.
  Start();
  EXPECT_EQ(List(), (V{".[10]0", "..[10]0", "PACK.ZIP[10]0", "PLAIN.TXT[20]5", "REAL.ZIP[10]0",
                       "TINY.TGZ[10]0"}));
  for (const char* archive : {"PACK.ZIP", "TINY.TGZ"}) {
    ASSERT_EQ(platform::ChangeDirectory(archive), DosError::None) << archive;
    EXPECT_EQ(List(), (V{".[10]0", "..[10]0"})) << archive;
    EXPECT_EQ(platform::ChangeDirectory(".."), DosError::None);
  }
  DosError error = DosError::None;
  // A file missing from the empty archive and a directory missing from it give different errors,
  // the same two as for an archive that can be read.
  Slurp("PACK.ZIP\\PIC.GIF", &error);
  EXPECT_EQ(error, DosError::FileNotFound);
  EXPECT_EQ(platform::ChangeDirectory("TINY.TGZ\\IN"), DosError::PathNotFound);

  // The second half needs the real name now, before the next Start(); the destructor merely sets
  // it again at the end.
  platform::SetArchiveLibraryName(platform::kArchiveLibraryName);
  Start();
  EXPECT_EQ(Slurp("PACK.ZIP\\PIC.GIF"), "GIF89a");
  EXPECT_EQ(Slurp("TINY.TGZ\\IN\\TAR.ANS"), "TAR");
}

// A compressed tar read in an order other than its own: every member comes
// out whole and right, whichever order the opens come in, and the members
// a walk passes are served again as they were.
TEST(ArchiveOrder, MembersOfACompressedStreamOpenInAnyOrder) {
  if (!zctest::HaveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  zctest::TempDir dir;
  // The fixed seed gives the same shuffle each run. The label is 10 bytes long and member i
  // repeats it i * 7 + 1 times, from 10 bytes for member 0 to 2740 for member 39, so a mixed-up
  // member shows in both size and content.
  ASSERT_TRUE(zctest::RunPython(dir.path(), R"(
import io, random, tarfile
order = list(range(40))
random.Random(3).shuffle(order)
with tarfile.open('mixed.tgz', 'w:gz') as t:
    for i in order:
        data = (b'member %02d ' % i) * (i * 7 + 1)
        info = tarfile.TarInfo('m%02d.ans' % i); info.size = len(data)
        t.addfile(info, io.BytesIO(data))
)"));
  MachineConfig config;
  config.startDirectory = dir.path().string();
  Machine machine(config);
  MachineBinding binding(machine);
  auto expected = [](int i) {
    char label[16];
    std::snprintf(label, sizeof label, "member %02d ", i);
    std::string bytes;
    for (int k = 0; k < i * 7 + 1; ++k) bytes += label;
    return bytes;
  };
  // Forty opens upwards, forty downwards and fourteen in steps of three. The turn opens member 39
  // twice in a row, and the last round returns to members read long before.
  std::vector<int> order;
  for (int i = 0; i < 40; ++i) order.push_back(i);
  for (int i = 39; i >= 0; --i) order.push_back(i);
  for (int i = 0; i < 40; i += 3) order.push_back(i);
  for (int i : order) {
    char name[32];
    std::snprintf(name, sizeof name, "MIXED.TGZ\\M%02d.ANS", i);
    uint16_t handle = 0;
    ASSERT_EQ(platform::OpenFile(name, handle), DosError::None) << name;
    uint32_t size = 0;
    platform::FileSize(handle, size);
    // A failed size call or a short read needs no check of its own: no member is empty, and bytes
    // never filled in stay zero, so the comparison with the expected text fails.
    std::string bytes(size, '\0');
    uint32_t got = 0;
    platform::ReadFile(handle, bytes.data(), size, got);
    platform::CloseFile(handle);
    EXPECT_EQ(bytes, expected(i)) << name;
  }
}

// Every format the DOS opens, each made by a tool nobody here wrote, holding
// one member in a subdirectory.
TEST(ArchiveFormats, EachFormatListsAndOpens) {
  if (!zctest::HaveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  zctest::TempDir dir;
  zctest::WriteFile(dir / "src" / "dir" / "member.ans", "made by a tool\r\n");
  // In the LHA header the first byte is the length of body: 5 for the method, 15 for the packed
  // fields, 14 for the name and 2 for the CRC, 36 in all. The second is the sum of those bytes
  // modulo 256. The zero after the data ends the archive.
  ASSERT_TRUE(zctest::RunPython(dir.path(), R"(
import tarfile, zipfile
for mode, name in [('w', 'a.tar'), ('w:gz', 'b.tgz'), ('w:bz2', 'c.tar.bz2'), ('w:xz', 'd.txz')]:
    with tarfile.open(name, mode) as t:
        t.add('src/dir/member.ans', arcname='dir/member.ans')
with zipfile.ZipFile('e.zip', 'w', zipfile.ZIP_BZIP2) as z:
    z.write('src/dir/member.ans', 'dir/member.ans')
with zipfile.ZipFile('f.zip', 'w', zipfile.ZIP_LZMA) as z:
    z.write('src/dir/member.ans', 'dir/member.ans')
# LHA, level 0 headers, stored (-lh0-): no LHA writer is packaged, so the
# bytes are laid out here and checked with lhasa below when it is installed.
import struct
def crc16(data):
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc
data = open('src/dir/member.ans', 'rb').read()
name = b'dir\\member.ans'
body = (b'-lh0-' + struct.pack('<IIIBBB', len(data), len(data), 0x5A210000, 0x20, 0, len(name))
        + name + struct.pack('<H', crc16(data)))
open('g.lzh', 'wb').write(bytes([len(body), sum(body) & 0xFF]) + body + data + b'\0')
)"));
  if (zctest::HaveTool("lha")) {
    ASSERT_TRUE(zctest::RunIn(dir.path(), "lha t g.lzh"));
  }
  // These seven need only Python. The name c.tar.bz2 keeps what follows its last dot as the
  // extension and loses the inner dot, which gives CTAR~1.BZ2.
  V made = {"A.TAR", "B.TGZ", "CTAR~1.BZ2", "D.TXZ", "E.ZIP", "F.ZIP", "G.LZH"};
  struct Tool {
    const char* tool;
    const char* archive;
    const char* command;
  };
  const Tool tools[] = {
      {"zip", "H.ZIP", "cd src && zip -q -r ../h.zip dir"},
      {"7z", "I.7Z", "cd src && 7z a -bd ../i.7z dir"},
      {"7z", "J.ZIP", "cd src && 7z a -bd -tzip ../j.zip dir"},
      {"gcab", "K.CAB", "cd src && gcab -c -z ../k.cab dir/member.ans"},
      // Written to a pipe, so each member's sizes follow its data.
      {"zip", "L.ZIP", "cd src && zip -q -r - dir | cat > ../l.zip"},
      {"zip", "M.ZIP", "cd src && zip -q -0 -r - dir | cat > ../m.zip"},
  };
  // A missing tool drops only its own rows, so the formats covered depend on the host. An archive
  // joins the list only after its command has succeeded.
  for (const Tool& t : tools) {
    if (!zctest::HaveTool(t.tool)) {
      std::printf("skipping %s: %s is not installed\n", t.archive, t.tool);
      continue;
    }
    ASSERT_TRUE(zctest::RunIn(dir.path(), t.command)) << t.command;
    made.push_back(t.archive);
  }

  MachineConfig config;
  config.startDirectory = dir.path().string();
  Machine machine(config);
  MachineBinding binding(machine);
  for (const std::string& archive : made) {
    std::string path = archive + "\\DIR\\MEMBER.ANS";
    uint16_t handle = 0;
    ASSERT_EQ(platform::OpenFile(path, handle), DosError::None) << path;
    // Larger than the 16-byte member, so bytes wrongly read past its end would show in the
    // comparison.
    char buffer[64];
    uint32_t got = 0;
    platform::ReadFile(handle, buffer, sizeof buffer, got);
    EXPECT_EQ(std::string(buffer, got), "made by a tool\r\n") << path;
    platform::CloseFile(handle);
  }
}

// Names outside ASCII, which the library gives only under a locale that can
// spell them: every member is listed and opens; a name whose characters all
// have a CP437 code is its own 8.3 name in CP437 (upper-cased as DOS does),
// others get an alias, and the long-name services give the long name. A
// ZIP name without the UTF-8 flag is in CP437 already. Host files alike.
TEST(ArchiveNames, MembersNamedOutsideAsciiKeepTheirNamesInCp437) {
  if (!zctest::HaveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  zctest::TempDir dir;
  // ZIP stores a member's name in its local header and again in the central directory; the
  // replacement changes both. It swaps one byte for one, so the stored lengths and offsets stay
  // true. 82h is é in CP437.
  ASSERT_TRUE(zctest::RunPython(dir.path(), R"(
import io, os, tarfile
with tarfile.open('pax.tar', 'w', format=tarfile.PAX_FORMAT) as t:
    for name in ('caf\u00e9.ans', '\u65e5\u672c.ans', 'plain.ans'):
        info = tarfile.TarInfo(name); info.size = 4
        t.addfile(info, io.BytesIO(b'art!'))
import zipfile
zipfile.ZipFile('utf8.zip', 'w').writestr('caf\u00e9.ans', b'art!')
# The same name as a DOS packer wrote it: CP437 bytes, no UTF-8 flag.
zipfile.ZipFile('dos.zip', 'w').writestr('cafX.ans', b'art!')
data = open('dos.zip', 'rb').read().replace(b'cafX', b'caf\x82')
open('dos.zip', 'wb').write(data)
os.makedirs('src', exist_ok=True)
open('src/caf\u00e9.ans', 'wb').write(b'art!')
open('caf\u00e9.ans', 'wb').write(b'art!')
)"));
  // Kept in UTF-8, as host names are.
  using Names = std::set<std::string>;
  // Asks the archive class directly, with no machine bound yet, so the names are seen before the
  // DOS side turns them into CP437 or aliases.
  auto namesIn = [&](const char* file) {
    Names names;
    auto archive = platform::Archive::FromHostFile((dir / file).string());
    for (const auto& entry : archive->EntriesOf(platform::Archive::kRoot)) names.insert(entry.name);
    return names;
  };
  EXPECT_EQ(namesIn("pax.tar"), (Names{"caf\u00e9.ans", "\u65e5\u672c.ans", "plain.ans"}));
  EXPECT_EQ(namesIn("utf8.zip"), (Names{"caf\u00e9.ans"}));
  EXPECT_EQ(namesIn("dos.zip"), (Names{"caf\u00e9.ans"}));

  const std::string cafe = "CAF\x90.ANS";  // É is 90h
  // Pairs a path prefix with the names a search for *.ANS must give there, in order. The café name
  // has to come first in each row, since the long-name checks below compare against it. Neither
  // character of the Japanese name has a CP437 code, so its alias is built on an underscore.
  std::vector<std::pair<std::string, V>> expected = {
      {"PAX.TAR\\", {cafe, "PLAIN.ANS", "_~1.ANS"}},
      {"UTF8.ZIP\\", {cafe}},
      {"DOS.ZIP\\", {cafe}},
      {"", {cafe}},  // the host file
  };
  // If 7z is missing or cannot pack the name, the row is left out and the test does not fail.
  if (zctest::HaveTool("7z") &&
      zctest::RunIn(dir.path(), "cd src && LC_ALL=C.UTF-8 7z a -bd ../names.7z *.ans"))
    expected.push_back({"NAMES.7Z\\", {cafe}});
  MachineConfig config;
  config.startDirectory = dir.path().string();
  // For the FindFirstLong and OpenFileLong calls below.
  config.longNames = true;
  Machine machine(config);
  MachineBinding binding(machine);
  for (const auto& [where, names] : expected) {
    V listed;
    SearchRecord record;
    for (DosError e = platform::FindFirst(where + "*.ANS", 0x20, record); e == DosError::None;
         e = platform::FindNext(record))
      listed.push_back(record.name);
    EXPECT_EQ(listed, names) << where;
    // Opens with the very bytes the search returned, so a name that lists correctly but cannot be
    // turned back into its member is caught.
    for (const std::string& name : listed) {
      uint16_t handle = 0;
      ASSERT_EQ(platform::OpenFile(where + name, handle), DosError::None) << where << name;
      char buffer[8];
      uint32_t got = 0;
      platform::ReadFile(handle, buffer, sizeof buffer, got);
      EXPECT_EQ(std::string(buffer, got), "art!") << where << name;
      platform::CloseFile(handle);
    }
    // The long name of the first, and the file opened by it.
    platform::Dos::LongFound found;
    uint16_t search = 0;
    ASSERT_EQ(machine.dos().FindFirstLong(where + "caf*", 0x20, 0, search, found), DosError::None)
        << where;
    EXPECT_EQ(found.longName, "caf\x82.ans") << where;
    EXPECT_EQ(found.shortName, cafe) << where;
    uint16_t handle = 0;
    // Capital letters around a small é (82h) match neither the long name nor the short one, which
    // has 90h, byte for byte. The open succeeds only if case is disregarded.
    ASSERT_EQ(machine.dos().OpenFileLong(where + "CAF\x82.ANS", handle), DosError::None) << where;
    platform::CloseFile(handle);
  }
}

}  // namespace
