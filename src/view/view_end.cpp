// How a view ends, decided in one place for every viewer.
#include "view/view_contract.h"

namespace zirconia {
namespace {

constexpr uint8_t kScanEscape = 0x01;
constexpr uint8_t kScanEnter = 0x1C;

}  // namespace

std::optional<ViewResult> HeldKeysEnd(const std::array<uint8_t, 128>& keys) {
  if (keys[kScanEscape] != 0 || keys[kScanEnter] != 0) return ViewResult::BackToList;
  return std::nullopt;
}

ViewResult KeyPressEnd(uint8_t /*code*/, uint8_t /*extended*/) {
  return ViewResult::BackToList;
}

}  // namespace zirconia
