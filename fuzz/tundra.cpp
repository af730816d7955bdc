// libFuzzer target for TundraDraw pages: any bytes, decoded from memory into
// the checking sink, and the page's colours put through a DAC mapping with
// the input's last byte as the number of entries.
#include "fuzz_text_art.h"
#include "textart/tundra_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzart::Decode(zirconia::DecodeTundra, data, size);
  zirconia::MemorySource source(std::span<const uint8_t>(data, size));
  zirconia::TundraPage page;
  zirconia::ReadTundraPage(source, page);
  if (page.cells.size() != std::size_t{zirconia::kTundraWidth} * std::size_t(page.rows))
    std::abort();
  const uint16_t entries = size > 0 ? data[size - 1] : 0;
  const zirconia::TundraDacColours dac = zirconia::MapTundraToDac(page, entries);
  if (dac.palette.size() > std::max<std::size_t>(entries, 1)) std::abort();
  for (std::size_t i = 0; i < page.cells.size(); ++i)
    if (dac.foreground[i] >= dac.palette.size() || dac.background[i] >= dac.palette.size())
      std::abort();
  return 0;
}
