// The DOS long-file-name services as the program uses them: a probe, and a
// directory search that gives each entry's long name beside its 8.3 alias.
// Every call goes through INT 21h with its buffers in the heap.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zirconia {

// True when DOS answers function 71xxh (AX=7100h does not come back with
// AL still 00h).
bool LongNamesPresent();

struct LongEntry {
  std::string longName;
  std::string shortName;  // the 8.3 alias, the name every other call uses
  uint8_t attributes = 0;
  int32_t size = 0;
};

// A search over the current directory by 714Eh/714Fh, closed by 71A1h when
// it goes out of scope. `allowed` is the attribute mask of 714Eh's CL.
class LongNameSearch {
 public:
  LongNameSearch(std::string_view pattern, uint8_t allowed);
  ~LongNameSearch();
  LongNameSearch(const LongNameSearch&) = delete;
  LongNameSearch& operator=(const LongNameSearch&) = delete;

  // The next entry; false when there is none.
  bool Next(LongEntry& entry);

 private:
  bool open_ = false;
  bool first_ = true;
  uint16_t handle_ = 0;
  std::string pattern_;
  uint8_t allowed_ = 0;
};

}  // namespace zirconia

namespace zirconia {

// The current directory with long names ("C:\ART\A LONG PACK.ZIP\SUB") by
// 7147h; empty when DOS does not answer it.
std::string LongCurrentDirectory();

}  // namespace zirconia
