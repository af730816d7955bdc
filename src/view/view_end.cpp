// How a view ends, decided in one place for every viewer.
#include "view/view_contract.h"

namespace zirconia {
namespace {

constexpr uint8_t kScanEscape = 0x01;
constexpr uint8_t kScanEnter = 0x1C;
constexpr uint8_t kScanCtrl = 0x1D;  // both Ctrl keys (the right one after an E0h prefix)
constexpr uint8_t kScanPgUp = 0x49;
constexpr uint8_t kScanPgDn = 0x51;
constexpr uint8_t kScanKeypadMinus = 0x4A;
constexpr uint8_t kScanKeypadPlus = 0x4E;
// What INT 16h AH=00h gives for Ctrl-PgDn and Ctrl-PgUp.
constexpr uint8_t kBiosCtrlPgDn = 0x76;
constexpr uint8_t kBiosCtrlPgUp = 0x84;

}  // namespace

std::optional<ViewResult> HeldKeysEnd(const std::array<uint8_t, 128>& keys) {
  if (keys[kScanEscape] != 0 || keys[kScanEnter] != 0) return ViewResult::BackToList;
  const bool ctrl = keys[kScanCtrl] != 0;
  if ((ctrl && keys[kScanPgDn] != 0) || keys[kScanKeypadPlus] != 0) return ViewResult::NextPiece;
  if ((ctrl && keys[kScanPgUp] != 0) || keys[kScanKeypadMinus] != 0)
    return ViewResult::PreviousPiece;
  return std::nullopt;
}

ViewResult KeyPressEnd(uint8_t character, uint8_t scanCode) {
  if (character == 0 && scanCode == kBiosCtrlPgDn) return ViewResult::NextPiece;
  if (character == 0 && scanCode == kBiosCtrlPgUp) return ViewResult::PreviousPiece;
  if (character == '+' && scanCode == kScanKeypadPlus) return ViewResult::NextPiece;
  if (character == '-' && scanCode == kScanKeypadMinus) return ViewResult::PreviousPiece;
  return ViewResult::BackToList;
}

bool MoveAllowed(ViewResult result, const PieceNeighbours& neighbours) {
  if (result == ViewResult::NextPiece) return neighbours.next;
  if (result == ViewResult::PreviousPiece) return neighbours.previous;
  return true;
}

}  // namespace zirconia
