// The direct-colour screen: a VBE 2.0 mode of 32 bits a pixel opened with
// its linear frame buffer, rows of 8-bit red, green, blue written into the
// first page, and fades that scale copies of that page into the spare pages
// and flip them in with the display start (4F07h), so the picture itself is
// never changed.
#pragma once

#include <cstdint>

namespace zirconia {

struct DirectMode {
  uint16_t number = 0;  // 0: none
  uint16_t width = 0;
  uint16_t height = 0;
};

// The smallest offered 32-bit mode that holds width x height, else the
// largest offered one; number 0 when the adapter offers none (no VBE 2.0,
// or the modes left out of its mode list).
DirectMode ChooseDirectMode(uint16_t width, uint16_t height);
// The largest offered 32-bit mode, number 0 when there is none.
DirectMode LargestDirectMode();

class DirectScreen {
 public:
  DirectScreen() = default;
  DirectScreen(const DirectScreen&) = delete;
  DirectScreen& operator=(const DirectScreen&) = delete;
  ~DirectScreen() = default;  // Close is explicit: it calls the BIOS

  // Sets the mode, cleared, with its frame buffer; false when it cannot be
  // set or its memory mapped (the text mode stays).
  bool Open(const DirectMode& mode);
  // Back to the mode that was current before Open.
  void Close();
  bool IsOpen() const { return frame_ != nullptr; }

  uint16_t width() const { return mode_.width; }
  uint16_t height() const { return mode_.height; }
  // The pixels of row y of the picture page, 4 bytes each in the mode's
  // field order; nullptr outside the screen.
  uint32_t* Row(int32_t y);
  // `count` RGB pixels put at (x, y) of the picture page, cut to the screen.
  void PutRgbRow(int32_t y, int32_t x, uint32_t count, const uint8_t* rgb);
  // The same with pixels already packed by Pack, 4 bytes each.
  void PutPackedRow(int32_t y, int32_t x, uint32_t count, const uint8_t* pixels);
  // `count` RGB pixels packed by Pack.
  void PackRow(const uint8_t* rgb, uint32_t* packed, uint32_t count) const;
  // Whether the mode's pixels are blue, green, red, unused in memory (red
  // at bit 16, green at 8, blue at 0): rows of that layout need no packing.
  bool HoldsBgrx() const { return redShift_ == 16 && greenShift_ == 8 && blueShift_ == 0; }
  // `count` pixels of blue, green, red, unused packed by Pack.
  void PackBgrxRow(const uint8_t* bgrx, uint32_t* packed, uint32_t count) const;
  uint32_t Pack(uint8_t red, uint8_t green, uint8_t blue) const {
    return uint32_t{red} << redShift_ | uint32_t{green} << greenShift_ |
           uint32_t{blue} << blueShift_;
  }

  // Shows the picture page scaled to `level` of 128, written into a spare
  // page and flipped in at the next retrace; 128 shows the picture page
  // itself. Without a spare page the picture page is shown as it is.
  void ShowScaled(uint16_t level);

 private:
  void SetDisplayStart(uint32_t line, bool atRetrace);

  DirectMode mode_;
  uint16_t savedMode_ = 0;
  uint32_t pitchPixels_ = 0;
  uint32_t pages_ = 0;
  uint32_t nextSpare_ = 1;
  uint8_t redShift_ = 16, greenShift_ = 8, blueShift_ = 0;
  uint32_t* frame_ = nullptr;
};

}  // namespace zirconia
