// TundraDraw: the cells in 24-bit colour, and their two ways onto the
// screen (the sixteen text colours, or DAC registers).
#include "textart/tundra_decoder.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "textart/page_reader.h"

namespace zirconia {
namespace {

// Parses a stream of characters, cursor jumps and colour changes into a growing grid of 24-bit
// cells, then hands that grid to a page sink row by row. ReadTundraPage builds the grid and
// DecodeTundra drives the rest: it has MapTundraToDac reduce the page's colours to a palette with
// one index per cell, announces the page, then sends each row twice, as text attributes and as
// palette indices. The palette must be ready before BeginPage because it travels in the PageInfo.
// A page cut short is still shown, with the rows read so far, and its status is passed on.
constexpr uint8_t kVersion = 24;
constexpr char kSignature[] = "TUNDRA24";
constexpr uint32_t kHeaderBytes = 9;
constexpr uint8_t kPositionCode = 1;
constexpr uint8_t kForegroundCode = 2;
constexpr uint8_t kBackgroundCode = 4;
constexpr uint8_t kBothCode = 6;
constexpr uint8_t kEndOfFile = 0x1A;

// Big-endian, so the bytes 00 00 01 00 give 256. On a short read `value` is left as it was and the
// caller treats the code as cut.
bool Number(SourceReader& reader, uint32_t& value) {
  uint8_t bytes[4] = {};
  if (!reader.Bytes(bytes, 4)) return false;
  value = uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
  return true;
}

// A 24-bit colour (the top byte is ignored) in the DAC's 6-bit levels.
DeviceColour DacLevels(uint32_t rgb) {
  // Keeps the top six bits of each channel: AAh (170) becomes 42. Colours that differ only in the
  // low two bits of a channel become one DAC colour.
  return DeviceColour{static_cast<uint8_t>((rgb >> 18) & 0x3F),
                      static_cast<uint8_t>((rgb >> 10) & 0x3F),
                      static_cast<uint8_t>((rgb >> 2) & 0x3F)};
}

// Packs the three 6-bit levels into 18 bits, so equal keys mean equal DAC colours and no key can
// reach UINT32_MAX. MapTundraToDac relies on both, and its colourOf undoes the packing.
uint32_t Key(DeviceColour colour) {
  return uint32_t{colour.red} << 12 | uint32_t{colour.green} << 6 | colour.blue;
}

uint8_t NearestOf24Bit(uint32_t rgb) {
  return NearestTextColour(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                           static_cast<uint8_t>(rgb));
}

}  // namespace

TextArtStatus ReadTundraPage(ByteSource& source, TundraPage& page) {
  page = TundraPage{};
  const SauceTail sauce = ReadSauceTail(source);
  uint8_t header[kHeaderBytes] = {};
  // Reading stops where the SAUCE data begins, so the record is never drawn as characters.
  SourceReader reader(source, 0, sauce.dataEnd);
  if (!reader.Bytes(header, kHeaderBytes) || header[0] != kVersion ||
      std::memcmp(header + 1, kSignature, kHeaderBytes - 1) != 0)
    return TextArtStatus::BadHeader;

  // The pen's colours last from cell to cell until a code changes them; its character is replaced
  // for every cell stored.
  TundraCell pen;
  uint32_t row = 0;
  uint32_t column = 0;
  uint8_t code = 0;
  while (reader.Byte(code)) {
    // The end-of-file byte writers put before the SAUCE data.
    if (code == kEndOfFile && sauce.present && reader.Left() == 0) break;
    uint8_t character = code;
    bool cut = false;
    switch (code) {
      case kPositionCode: {
        uint32_t toRow = 0;
        uint32_t toColumn = 0;
        if (!Number(reader, toRow) || !Number(reader, toColumn)) return TextArtStatus::Truncated;
        row = toRow;
        // The column is held to 79 so that the cell index stays inside its row. The row is kept as
        // read and tested before a cell is stored.
        column = std::min<uint32_t>(toColumn, kTundraWidth - 1);
        // A jump draws nothing, so it skips both the store and the cursor advance below.
        continue;
      }
      case kForegroundCode:
        cut = !reader.Byte(character) || !Number(reader, pen.foreground);
        break;
      case kBackgroundCode:
        cut = !reader.Byte(character) || !Number(reader, pen.background);
        break;
      case kBothCode:
        cut = !reader.Byte(character) || !Number(reader, pen.foreground) ||
              !Number(reader, pen.background);
        break;
      default:
        break;
    }
    if (cut) return page.rows > 0 ? TextArtStatus::Truncated : TextArtStatus::EmptyPage;
    // Cells past the limit are dropped but parsing goes on, since a later jump may lead back to a
    // row that is kept.
    if (row < static_cast<uint32_t>(kTundraMaxRows)) {
      const auto at = static_cast<int32_t>(row);
      if (at >= page.rows) {
        // The page grows to the lowest row drawn on, and rows jumped over get default cells. A
        // first character at row 5 makes 6 rows, 480 cells.
        page.rows = at + 1;
        page.cells.resize(std::size_t{kTundraWidth} * static_cast<std::size_t>(page.rows));
      }
      TundraCell& cell = page.cells[std::size_t{row} * kTundraWidth + column];
      cell = pen;
      cell.character = character;
    }
    if (++column == kTundraWidth) {
      column = 0;
      // Stops at the largest row number; wrapping to 0 would draw over the top of the page.
      if (row < UINT32_MAX) ++row;
    }
  }
  return page.rows > 0 ? TextArtStatus::Ok : TextArtStatus::EmptyPage;
}

DecodeResult DecodeTundra(ByteSource& source, PageSink& sink) {
  TundraPage page;
  const TextArtStatus status = ReadTundraPage(source, page);
  // Without rows the sink is never begun, and the status tells why.
  if (page.rows == 0) return {status, 0};
  PageInfo info;
  info.width = kTundraWidth;
  info.height = page.rows;
  info.iceColours = true;  // bright backgrounds are colours like the others
  TundraDacColours dac = MapTundraToDac(page, kTundraDacEntries);
  info.dacColours = std::move(dac.palette);
  if (!sink.BeginPage(info)) return {TextArtStatus::Refused, 0};
  std::vector<uint8_t> cells(std::size_t{kTundraWidth} * 2);
  std::vector<uint8_t> colours(std::size_t{kTundraWidth} * 2);
  // The nearest text colour of the colour before, which most cells repeat
  // (any 32-bit value may come from the file, so no value marks "none").
  struct Nearest {
    bool known = false;
    uint32_t rgb = 0;
    uint8_t colour = 0;
  };
  auto nearest = [](uint32_t rgb, Nearest& last) {
    if (!last.known || rgb != last.rgb) last = {true, rgb, NearestOf24Bit(rgb)};
    return last.colour;
  };
  Nearest lastForeground;
  Nearest lastBackground;
  for (int32_t r = 0; r < page.rows; ++r) {
    for (uint32_t k = 0; k < kTundraWidth; ++k) {
      const std::size_t at = static_cast<std::size_t>(r) * kTundraWidth + k;
      const TundraCell& cell = page.cells[at];
      cells[k * 2] = cell.character;
      // The background goes in the high four bits: background 1 with foreground 7 gives 17h.
      cells[k * 2 + 1] = static_cast<uint8_t>(nearest(cell.background, lastBackground) << 4 |
                                              nearest(cell.foreground, lastForeground));
      // The same two-bytes-a-cell layout as the attributes, with indices counted from 0 in the
      // page's own palette.
      colours[k * 2] = dac.foreground[at];
      colours[k * 2 + 1] = dac.background[at];
    }
    sink.PutRow(r, cells.data());
    sink.PutColourRow(r, colours.data());
  }
  return {status, page.rows};
}

TundraDacColours MapTundraToDac(const TundraPage& page, uint16_t entries) {
  TundraDacColours mapped;
  // At least one entry also means that the search for a nearest colour below has a candidate.
  entries = std::clamp<uint16_t>(entries, 1, 256);  // an entry is a byte
  // Every colour the cells use, with how many times: runs of one colour
  // (most cells share their neighbours' colours) counted as they come,
  // then sorted by colour and merged.
  struct Used {
    uint32_t key;
    uint32_t count;
  };
  std::vector<Used> runs;
  // Extends the current run or stores it and starts another; a count of 0 means that no run has
  // begun.
  auto count = [&runs](uint32_t key, Used& last) {
    if (last.count > 0 && last.key == key) {
      ++last.count;
      return;
    }
    if (last.count > 0) runs.push_back(last);
    last = {key, 1};
  };
  // Foregrounds and backgrounds keep separate runs, as alternating between them in one run would
  // break it at nearly every cell.
  Used lastForeground{0, 0};
  Used lastBackground{0, 0};
  for (const TundraCell& cell : page.cells) {
    count(Key(DacLevels(cell.foreground)), lastForeground);
    count(Key(DacLevels(cell.background)), lastBackground);
  }
  // The last run of each is still open here. An empty page has none to add.
  for (const Used& last : {lastForeground, lastBackground})
    if (last.count > 0) runs.push_back(last);
  std::sort(runs.begin(), runs.end(), [](const Used& a, const Used& b) { return a.key < b.key; });
  std::vector<Used> used;
  // Sorting has put equal keys side by side, so comparing with the last entry is enough: runs of 3
  // and 4 cells in one colour become a single count of 7.
  for (const Used& run : runs) {
    if (!used.empty() && used.back().key == run.key) {
      used.back().count += run.count;
    } else {
      used.push_back(run);
    }
  }
  // The most used colours get the entries (ties by colour, so the choice
  // does not depend on the sort).
  std::sort(used.begin(), used.end(), [](const Used& a, const Used& b) {
    return a.count != b.count ? a.count > b.count : a.key < b.key;
  });
  const std::size_t kept = std::min<std::size_t>(used.size(), entries);
  auto colourOf = [](uint32_t key) {
    return DeviceColour{static_cast<uint8_t>(key >> 12), static_cast<uint8_t>((key >> 6) & 0x3F),
                        static_cast<uint8_t>(key & 0x3F)};
  };
  for (std::size_t i = 0; i < kept; ++i) mapped.palette.push_back(colourOf(used[i].key));

  // Each colour's entry, by key: its own, or the nearest kept one.
  struct Entry {
    uint32_t key;
    uint8_t entry;
  };
  std::vector<Entry> entryOf;
  entryOf.reserve(used.size());
  for (std::size_t i = 0; i < used.size(); ++i) {
    // A kept colour's entry is its place in `used`, the order in which the palette was filled. The
    // limit of 255 only matters for colours past `kept`, whose value the search replaces.
    uint8_t best = static_cast<uint8_t>(std::min<std::size_t>(i, 255));
    if (i >= kept) {
      const DeviceColour want = colourOf(used[i].key);
      int32_t bestDistance = INT32_MAX;
      for (std::size_t k = 0; k < kept; ++k) {
        const int32_t dr = want.red - mapped.palette[k].red;
        const int32_t dg = want.green - mapped.palette[k].green;
        const int32_t db = want.blue - mapped.palette[k].blue;
        const int32_t distance = dr * dr + dg * dg + db * db;
        // On equal distances the earlier entry stays, which is the more used colour. The largest
        // distance is 3 * 63 * 63 = 11907, well inside the range.
        if (distance < bestDistance) {
          bestDistance = distance;
          best = static_cast<uint8_t>(k);
        }
      }
    }
    entryOf.push_back({used[i].key, best});
  }
  // Back from order of use to order of key, which the binary search in lookUp needs.
  std::sort(entryOf.begin(), entryOf.end(),
            [](const Entry& a, const Entry& b) { return a.key < b.key; });
  // Neighbouring cells mostly repeat their colours: the last answer of
  // each first.
  auto lookUp = [&](uint32_t rgb, Entry& last) {
    const uint32_t key = Key(DacLevels(rgb));
    if (key == last.key) return last.entry;
    const auto found = std::lower_bound(entryOf.begin(), entryOf.end(), key,
                                        [](const Entry& e, uint32_t k) { return e.key < k; });
    // The search cannot miss: every cell's colours were counted above through the same Key and
    // DacLevels.
    last = *found;
    return found->entry;
  };
  // UINT32_MAX is no possible key, so the first lookup of each goes to the table.
  Entry lastForegroundEntry{UINT32_MAX, 0};
  Entry lastBackgroundEntry{UINT32_MAX, 0};
  mapped.foreground.reserve(page.cells.size());
  mapped.background.reserve(page.cells.size());
  for (const TundraCell& cell : page.cells) {
    mapped.foreground.push_back(lookUp(cell.foreground, lastForegroundEntry));
    mapped.background.push_back(lookUp(cell.background, lastBackgroundEntry));
  }
  return mapped;
}

}  // namespace zirconia
