// Hostile and damaged archives through the emulated DOS: members too large
// or too compressed refuse to open, encrypted ones are listed but refuse,
// names can never lead outside the archive, and truncated or corrupt
// archives list what can be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "archives/make_archive.h"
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

constexpr const char* kScript = R"(
import io, random, tarfile, zipfile
with zipfile.ZipFile('big.zip', 'w', zipfile.ZIP_STORED) as z:
    z.writestr('big.bin', bytes((64 << 20) + 1))
    z.writestr('fine.ans', b'fine')
with zipfile.ZipFile('bomb.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('bomb.ans', b' ' * (50 << 20))
    z.writestr('dense.ans', b' ' * (3 << 20))
names = ['../../evil.ans', '/abs/path.ans', 'back\\slash.ans', 'ctl\x01name.ans', '..',
         './x/../y.ans', 'a/../../b.ans', 'dir/../../../../etc/passwd', '']
with zipfile.ZipFile('hostile.zip', 'w') as z:
    for i, name in enumerate(names):
        z.writestr(zipfile.ZipInfo(name), b'member %d' % i)
r = random.Random(5)
blobs = [bytes(r.getrandbits(8) for _ in range(3000)) for i in range(3)]
for i, blob in enumerate(blobs):
    open('blob%d.bin' % i, 'wb').write(blob)
with zipfile.ZipFile('whole.zip', 'w', zipfile.ZIP_STORED) as z:
    for i, blob in enumerate(blobs):
        z.writestr('part%d.bin' % i, blob)
open('cut.zip', 'wb').write(open('whole.zip', 'rb').read()[:4500])
out = io.BytesIO()
with tarfile.open(fileobj=out, mode='w:gz') as t:
    for i in range(60):
        blob = blobs[i] if i < 3 else bytes(r.getrandbits(8) for _ in range(3000))
        info = tarfile.TarInfo('part%02d.bin' % i); info.size = len(blob)
        t.addfile(info, io.BytesIO(blob))
open('cut.tgz', 'wb').write(out.getvalue()[:len(out.getvalue()) // 2])
open('junk.zip', 'wb').write(bytes(r.getrandbits(8) for _ in range(5000)))
open('empty.zip', 'wb').write(b'')
with zipfile.ZipFile('mangled.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('text.ans', b''.join(b'line %d of the text\r\n' % i for i in range(2000)))
# A pack that describes itself.
with zipfile.ZipFile('diz.zip', 'w') as z:
    z.writestr('FILE_ID.DIZ', b'\r\n  Cool Pack 1996\r\n\xb0\xb1\xb2 by the group\r\n')
    z.writestr('art.ans', b'art')
    z.comment = b'Call our board!'
# A directory made on DOS: attribute 10h, no trailing slash.
with zipfile.ZipFile('dosdir.zip', 'w') as z:
    info = zipfile.ZipInfo('jkl'); info.create_system = 0; info.external_attr = 0x10
    z.writestr(info, b'')
    z.writestr('file.ans', b'file')
# A member whose central record declares more than its data holds.
with zipfile.ZipFile('short.zip', 'w', zipfile.ZIP_STORED) as z:
    z.writestr('short.ans', b'abc')
short = bytearray(open('short.zip', 'rb').read())
at = short.rindex(b'PK\x01\x02')
short[at + 24:at + 28] = (10).to_bytes(4, 'little')
open('short.zip', 'wb').write(bytes(short))
# A hard link beside its target.
with tarfile.open('links.tar', 'w') as t:
    info = tarfile.TarInfo('target.ans'); info.size = 6
    t.addfile(info, io.BytesIO(b'target'))
    link = tarfile.TarInfo('link.ans'); link.type = tarfile.LNKTYPE; link.linkname = 'target.ans'
    t.addfile(link)
# LHA level-2 headers made by hand: a symlink without its target (a header
# the library fails on but can pass), a member declaring more than it holds,
# and members around them.
import struct
def crc16(data, crc=0):
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc
def lha(name, data, mode=0o100644, declared=None):
    # Extended headers: header CRC, name, UNIX mode; each followed by the
    # size of the next, the last by 0.
    parts = [b'\x00\0\0', b'\x01' + name, b'\x50' + struct.pack('<H', mode)]
    sizes = [len(p) + 2 for p in parts] + [0]
    body = b''.join(p + struct.pack('<H', sizes[i + 1]) for i, p in enumerate(parts))
    size = len(data) if declared is None else declared
    head = struct.pack('<H5sIIIBBHBH', 26 + len(body), b'-lh0-', len(data), size, 0, 0x20, 2,
                       crc16(data), ord('U'), sizes[0]) + body
    crc = struct.pack('<H', crc16(head))
    return head[:27] + crc + head[29:] + data
open('links.lzh', 'wb').write(
    lha(b'before.ans', b'before') + lha(b'broken', b'', 0o120777) +
    lha(b'short.ans', b'short', declared=144608) + lha(b'after.ans', b'after') + b'\0')
data = bytearray(open('mangled.zip', 'rb').read())
data[200:1200] = bytes(r.getrandbits(8) for _ in range(1000))
open('mangled.zip', 'wb').write(bytes(data))
)";

// The archives are made once for the whole suite.
class ArchiveLimits : public zctest::ArchivesMadeOnce<ArchiveLimits> {
 public:
  static std::string Script() { return std::string(kScript) + zctest::kHugeDictionaryZipScript; }

 protected:
  void SetUp() override {
    ArchivesMadeOnce::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    MachineConfig config;
    config.startDirectory = dir_.path().string();
    machine_ = std::make_unique<Machine>(config);
    binding_ = std::make_unique<MachineBinding>(*machine_);
  }

  static V List(const std::string& pattern) {
    V names;
    SearchRecord record;
    for (DosError e = platform::FindFirst(pattern, 0x16, record); e == DosError::None;
         e = platform::FindNext(record)) {
      if (record.name != "." && record.name != "..")
        names.push_back(record.name + ((record.attributes & 0x10) ? "\\" : ""));
    }
    return names;
  }

  static std::string Slurp(const std::string& name, DosError& error) {
    uint16_t handle = 0;
    error = platform::OpenFile(name, handle);
    if (error != DosError::None) return {};
    std::string bytes;
    static char block[65536];
    uint32_t got = 0;
    while ((error = platform::ReadFile(handle, block, sizeof block, got)) == DosError::None &&
           got > 0)
      bytes.append(block, got);
    platform::CloseFile(handle);
    return bytes;
  }

  zctest::TempDir unused_;  // stands in when the suite made nothing
  const zctest::TempDir& dir_ = made_ != nullptr ? *made_ : unused_;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<MachineBinding> binding_;
};

TEST_F(ArchiveLimits, LargeAndOverCompressedMembersRefuseToOpen) {
  struct Case {
    const char* path;
    DosError error;
    std::size_t size;
  };
  const Case cases[] = {
      {"BIG.ZIP\\BIG.BIN", DosError::AccessDenied, 0},  // past 64 MB
      {"BIG.ZIP\\FINE.ANS", DosError::None, 4},
      {"BOMB.ZIP\\BOMB.ANS", DosError::AccessDenied, 0},  // 50 MB from about 50 KB
      {"BOMB.ZIP\\DENSE.ANS", DosError::None, 3u << 20},  // as dense, but small
  };
  for (const Case& c : cases) {
    DosError error = DosError::None;
    std::string bytes = Slurp(c.path, error);
    EXPECT_EQ(error, c.error) << c.path;
    EXPECT_EQ(bytes.size(), c.size) << c.path;
  }
  // Still listed with their sizes, so the user sees what they are.
  SearchRecord record;
  ASSERT_EQ(platform::FindFirst("BOMB.ZIP\\BOMB.ANS", 0x20, record), DosError::None);
  EXPECT_EQ(record.size, 50 << 20);
}

TEST_F(ArchiveLimits, NamesNeverLeadOutsideTheArchive) {
  std::set<std::string> before;
  for (const auto& entry : fs::directory_iterator(dir_.path()))
    before.insert(entry.path().filename().string());

  EXPECT_EQ(List("HOSTILE.ZIP\\*.*"),
            (V{"ABS\\", "B.ANS", "BACK\\", "CTLNAM~1.ANS", "ETC\\", "EVIL.ANS", "Y.ANS"}));
  struct Case {
    const char* path;
    const char* bytes;
  };
  const Case cases[] = {
      {"HOSTILE.ZIP\\EVIL.ANS", "member 0"},        {"HOSTILE.ZIP\\ABS\\PATH.ANS", "member 1"},
      {"HOSTILE.ZIP\\BACK\\SLASH.ANS", "member 2"}, {"HOSTILE.ZIP\\CTLNAM~1.ANS", "member 3"},
      {"HOSTILE.ZIP\\Y.ANS", "member 5"},           {"HOSTILE.ZIP\\B.ANS", "member 6"},
      {"HOSTILE.ZIP\\ETC\\PASSWD", "member 7"},
  };
  for (const Case& c : cases) {
    DosError error = DosError::None;
    EXPECT_EQ(Slurp(c.path, error), c.bytes) << c.path;
  }
  // ".." out of the archive is the folder that holds it, never more.
  ASSERT_EQ(platform::ChangeDirectory("HOSTILE.ZIP\\ETC"), DosError::None);
  ASSERT_EQ(platform::ChangeDirectory("..\\.."), DosError::None);
  EXPECT_EQ(machine_->dos().CurrentHostDirectory(), dir_.path().string());

  std::set<std::string> after;
  for (const auto& entry : fs::directory_iterator(dir_.path()))
    after.insert(entry.path().filename().string());
  EXPECT_EQ(after, before) << "nothing is written";
}

TEST_F(ArchiveLimits, DamagedArchivesListWhatCanBeRead) {
  DosError error = DosError::None;
  // Cut part-way: the first member reads whole, and a member the cut reached
  // never delivers bytes it does not have.
  for (const char* archive : {"CUT.ZIP", "CUT.TGZ"}) {
    V listed = List(std::string(archive) + "\\*.*");
    ASSERT_FALSE(listed.empty()) << archive;
    EXPECT_EQ(Slurp(std::string(archive) + "\\" + listed[0], error),
              zctest::ReadFile(dir_ / "blob0.bin"))
        << archive;
    // Those wholly before the cut read whole; the one it reached refuses.
    for (std::size_t i = 1; i < listed.size(); ++i) {
      std::string bytes = Slurp(std::string(archive) + "\\" + listed[i], error);
      bool last = i + 1 == listed.size();
      EXPECT_EQ(error, last ? DosError::ReadFault : DosError::None) << archive << " " << listed[i];
      EXPECT_EQ(bytes.size(), last ? 0u : 3000u) << archive << " " << listed[i];
    }
  }
  // Nothing readable: an empty directory that can be entered and left.
  for (const char* archive : {"JUNK.ZIP", "EMPTY.ZIP"}) {
    EXPECT_EQ(List(std::string(archive) + "\\*.*"), V{}) << archive;
    EXPECT_EQ(platform::ChangeDirectory(archive), DosError::None) << archive;
    EXPECT_EQ(platform::ChangeDirectory(".."), DosError::None) << archive;
  }
  // Damaged data behind an intact directory: listed, but it will not open.
  EXPECT_EQ(List("MANGLED.ZIP\\*.*"), (V{"TEXT.ANS"}));
  Slurp("MANGLED.ZIP\\TEXT.ANS", error);
  EXPECT_EQ(error, DosError::ReadFault);
}

// Entries as the packer meant them: a DOS directory is a directory, and a
// member that cannot be read whole (less data than declared, a hard link)
// is listed but refuses, never opening as a short file.
TEST_F(ArchiveLimits, MembersListAsMeantAndOpenWholeOrNotAtAll) {
  EXPECT_EQ(List("DOSDIR.ZIP\\*.*"), (V{"FILE.ANS", "JKL\\"}));
  EXPECT_EQ(List("LINKS.TAR\\*.*"), (V{"LINK.ANS", "TARGET.ANS"}));
  struct Case {
    const char* path;
    DosError error;
    const char* bytes;
  };
  const Case cases[] = {
      {"SHORT.ZIP\\SHORT.ANS", DosError::ReadFault, ""},
      {"LINKS.TAR\\LINK.ANS", DosError::AccessDenied, ""},
      {"LINKS.TAR\\TARGET.ANS", DosError::None, "target"},
  };
  for (const Case& c : cases) {
    DosError error = DosError::None;
    EXPECT_EQ(Slurp(c.path, error), c.bytes) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
  }
}

// A header the library fails on but can pass (a symlink without its
// target) is left out and the walk goes on; a member that cannot deliver
// what it declared refuses, as one past the library's memory bound does
// (a 1 GB dictionary): the rest of the pack lists and opens.
TEST_F(ArchiveLimits, FailedHeadersAndUnreadableMembersLeaveTheRest) {
  EXPECT_EQ(List("LINKS.LZH\\*.*"), (V{"AFTER.ANS", "BEFORE.ANS", "SHORT.ANS"}));
  EXPECT_EQ(List("DICT.ZIP\\*.*"), (V{"AFTER.ANS", "FINE.ANS", "HUGE.ANS"}));
  struct Case {
    const char* path;
    DosError error;
    const char* bytes;
  };
  const Case cases[] = {
      {"LINKS.LZH\\BEFORE.ANS", DosError::None, "before"},
      {"LINKS.LZH\\SHORT.ANS", DosError::ReadFault, ""},
      {"LINKS.LZH\\AFTER.ANS", DosError::None, "after"},
      {"DICT.ZIP\\FINE.ANS", DosError::None, "fine"},
      {"DICT.ZIP\\HUGE.ANS", DosError::ReadFault, ""},
      {"DICT.ZIP\\AFTER.ANS", DosError::None, "after"},
  };
  for (const Case& c : cases) {
    DosError error = DosError::None;
    EXPECT_EQ(Slurp(c.path, error), c.bytes) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
  }
  platform::ArchiveNotes notes;
  ASSERT_EQ(platform::ReadArchiveNotes("LINKS.LZH", notes), DosError::None);
  EXPECT_EQ(notes.refusedNames, (V{"SHORT.ANS"}));
  EXPECT_FALSE(notes.cut) << "listed to its end";
}

// What DOS tells of an archive: whether its listing is whole, the pack's
// own description and comment, and which members will not open.
TEST_F(ArchiveLimits, NotesTellHowTheListingEndedAndWhatThePackSays) {
  platform::ArchiveNotes notes;
  ASSERT_EQ(platform::ReadArchiveNotes("DIZ.ZIP", notes), DosError::None);
  EXPECT_EQ(notes.description, "\r\n  Cool Pack 1996\r\n\xb0\xb1\xb2 by the group\r\n");
  EXPECT_EQ(notes.comment, "Call our board!");
  EXPECT_EQ(notes.entries, 2u);
  EXPECT_FALSE(notes.damaged || notes.cut);

  List("BIG.ZIP\\*.*");
  ASSERT_EQ(platform::ReadArchiveNotes("BIG.ZIP", notes), DosError::None);
  EXPECT_EQ(notes.refusedNames, (V{"BIG.BIN"}));
  EXPECT_EQ(notes.encryptedNames, V{});
  EXPECT_EQ(notes.description, "");

  for (const char* damaged : {"CUT.TGZ", "JUNK.ZIP"}) {
    ASSERT_EQ(platform::ReadArchiveNotes(damaged, notes), DosError::None) << damaged;
    EXPECT_TRUE(notes.damaged) << damaged;
  }
  // Not in an archive, or not there at all.
  EXPECT_EQ(platform::ReadArchiveNotes(".", notes), DosError::FileNotFound);
  EXPECT_EQ(platform::ReadArchiveNotes("NOWHERE.ZIP", notes), DosError::PathNotFound);
}

TEST_F(ArchiveLimits, EncryptedMembersAreListedButRefuseToOpen) {
  zctest::WriteFile(dir_ / "plain.ans", "secret art");
  bool madeZip = zctest::HaveTool("zip") &&
                 zctest::RunIn(dir_.path(), "zip -q -P secret locked.zip plain.ans");
  bool made7z = zctest::HaveTool("7z") &&
                zctest::RunIn(dir_.path(), "7z a -bd -psecret -mhe=on hidden.7z plain.ans");
  if (!madeZip && !made7z) GTEST_SKIP() << "neither zip nor 7z is installed";
  if (madeZip) {
    EXPECT_EQ(List("LOCKED.ZIP\\*.*"), (V{"PLAIN.ANS"}));
    DosError error = DosError::None;
    EXPECT_EQ(Slurp("LOCKED.ZIP\\PLAIN.ANS", error), "");
    EXPECT_EQ(error, DosError::AccessDenied);
    platform::ArchiveNotes notes;
    ASSERT_EQ(platform::ReadArchiveNotes("LOCKED.ZIP", notes), DosError::None);
    EXPECT_EQ(notes.encryptedNames, (V{"PLAIN.ANS"}));
  }
  // With its names encrypted too, nothing can be listed.
  if (made7z) {
    EXPECT_EQ(List("HIDDEN.7Z\\*.*"), V{});
  }
}

}  // namespace
