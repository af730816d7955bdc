// The selector loop: redraw and rescan when asked, draw the list and the
// status fields, then act on one key. Files go to the viewer the registry
// chooses; every viewer returns in 80x25 text with how its view ended, and
// the selector redraws, opens the next or previous piece, or leaves.
#include "shell/selector.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "ansi/keyboard_state.h"
#include "ansi/playback.h"
#include "platform/pc.h"
#include "shell/archive_notes_screen.h"
#include "shell/file_table.h"
#include "shell/full_list.h"
#include "shell/list_input.h"
#include "shell/list_order.h"
#include "shell/names.h"
#include "shell/probes.h"
#include "shell/screens.h"
#include "shell/status_line.h"
#include "shell/view_registry.h"
#include "shell/window_title.h"
#include "textscreen/crunch.h"
#include "textscreen/fade.h"
#include "textscreen/text_output.h"

namespace zirconia {
namespace {

constexpr uint8_t kKeyEscape = 27;
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyBackspace = 8;
constexpr uint8_t kKeyF1 = 0x3B;
constexpr uint8_t kKeyF6 = 0x40;
constexpr uint8_t kKeyF2 = 0x3C;
constexpr uint8_t kKeyF3 = 0x3D;
constexpr uint8_t kKeyF4 = 0x3E;
constexpr uint8_t kKeyShiftF3 = 0x56;
constexpr uint8_t kKeyHome = 0x47;
constexpr uint8_t kKeyUp = 0x48;
constexpr uint8_t kKeyPgUp = 0x49;
constexpr uint8_t kKeyEnd = 0x4F;
constexpr uint8_t kKeyDown = 0x50;
constexpr uint8_t kKeyPgDn = 0x51;
constexpr uint8_t kKeyAltF2 = 0x69;
constexpr uint8_t kKeyAltF3 = 0x6A;
constexpr uint8_t kKeyAltF4 = 0x6B;
constexpr uint8_t kKeyAltF5 = 0x6C;
constexpr uint8_t kKeyAltF6 = 0x6D;
constexpr uint8_t kKeyTab = 9;
constexpr int16_t kPageStep = 5;
// The six-row window: entries on the rows after this one, from column 35
// to 79.
constexpr int16_t kListTopRow = 16;
constexpr int16_t kListFirstColumn = 35;
constexpr int16_t kListLastColumn = 79;

void DrawMainScreen(const ProgramState& state) {
  platform::ClearScreen();
  StartFade(FadeDirection::In, 15, false);
  FadeStep();
  ShowActivity(false);
  SetCursorShape(3);
  std::span<const uint8_t> image = MainScreen();
  UncrunchScreen(image.data(), 0, static_cast<uint16_t>(image.size()));
  DrawStatusFields(state);
  FinishFade();
}

// Rows of entries on the screen: the six-row window or the full list.
int16_t ListRows(const SelectorState& selector) {
  return selector.FullList ? FullListRows() : kListRows;
}

void ShowTop(SelectorState& selector, int16_t index) {
  const int16_t rows = ListRows(selector);
  selector.CurrentIndex = index;
  selector.TopIndex = static_cast<int16_t>(index >= rows ? index - rows : 0);
}

char Folded(char c) {
  return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

bool SameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Folded(a[i]) != Folded(b[i])) return false;
  return true;
}

bool StartsFolded(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Folded(text[i]) != Folded(prefix[i])) return false;
  return true;
}

// Exact name first, then the first name that begins with the typed text.
void TypeAhead(SelectorState& selector, uint8_t code) {
  if (selector.SearchText.length < kSearchTextLimit) {
    char typed = static_cast<char>(code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code);
    selector.SearchText = std::string(selector.SearchText.View()) + typed;
  }
  std::string_view search = selector.SearchText.View();
  for (int16_t i = 1; i <= selector.FileCount; ++i) {
    if (FileTableEntry(i)->Name.View() == search) return ShowTop(selector, i);
  }
  for (int16_t i = 1; i <= selector.FileCount; ++i) {
    if (FileTableEntry(i)->Name.View().starts_with(search)) return ShowTop(selector, i);
  }
  // The full list shows long names: they are looked for too.
  if (!selector.FullList) return;
  for (int16_t i = 1; i <= selector.FileCount; ++i) {
    if (StartsFolded(FileTableEntry(i)->LongName.View(), search)) return ShowTop(selector, i);
  }
}

// Rearranges the list keeping the highlight on the same entry when it is
// still shown, else on the first.
void Rearrange(SelectorState& selector) {
  const FileEntry* highlighted =
      selector.CurrentIndex <= selector.FileCount ? FileTableEntry(selector.CurrentIndex) : nullptr;
  ArrangeList(selector);
  for (int16_t i = 1; i <= selector.FileCount; ++i) {
    if (FileTableEntry(i) == highlighted) return ShowTop(selector, i);
  }
  selector.CurrentIndex = 1;
  selector.TopIndex = 0;
}

// A key while the filter field is open; false when it is not the field's.
bool FilterKey(SelectorState& selector, uint8_t code) {
  if (code == kKeyEnter || code == kKeyEscape) {
    selector.FilterOpen = false;
    if (code == kKeyEscape) selector.Filter = "";
  } else if (code == kKeyBackspace) {
    if (selector.Filter.Empty()) return true;
    --selector.Filter.length;
  } else if (code >= 0x20) {
    if (selector.Filter.length >= kFilterTextLimit) return true;
    selector.Filter = std::string(selector.Filter.View()) + static_cast<char>(code);
  } else {
    return false;
  }
  Rearrange(selector);
  return true;
}

ViewResult OpenFile(SelectorState& selector, const FileEntry& entry) {
  const std::string name(entry.Name.View());
  std::array<uint8_t, kHeadBytes> head{};
  const std::size_t headBytes = ReadHead(name, head);
  const FileFacts facts{name, std::span<const uint8_t>(head.data(), headBytes), entry.HasSauce,
                        entry.DataType, entry.FileType};
  ShowActivity(false);
  const ViewResult result = ChooseViewer(facts).open(name, selector.session);
  // Keys typed or repeated while the view ran belong to it, not to the list.
  DiscardTypeAhead();
  return result;
}

}  // namespace

int16_t NeighbourPiece(const SelectorState& selector, int16_t index, int16_t step) {
  for (int16_t i = static_cast<int16_t>(index + step); i >= 1 && i <= selector.FileCount;
       i = static_cast<int16_t>(i + step)) {
    const FileEntry* entry = FileTableEntry(i);
    if (entry != nullptr && !entry->IsDirectory && entry->Size != 0) return i;
  }
  return 0;
}

namespace {

// Opens the piece at `index`, telling the view whether the list goes on
// either side of it.
ViewResult OpenPiece(SelectorState& selector, int16_t index) {
  selector.session.neighbours = PieceNeighbours{NeighbourPiece(selector, index, 1) != 0,
                                                NeighbourPiece(selector, index, -1) != 0};
  const FileEntry& entry = *FileTableEntry(index);
  // The window names the piece and where it lies while it is shown.
  ShowTitle(std::string(entry.Name.View()) + " - " + platform::CurrentDirectory());
  return OpenFile(selector, entry);
}

// Opens the piece at `index`; a view that asks for the next or previous
// piece moves the highlight there and opens it, until one goes back to
// the list or asks to leave. The highlight stays on the piece shown last.
ViewResult OpenPieces(SelectorState& selector, int16_t index) {
  ShowTop(selector, index);
  ViewResult result = OpenPiece(selector, index);
  selector.RedrawScreen = true;
  while (result == ViewResult::NextPiece || result == ViewResult::PreviousPiece) {
    const int16_t next =
        NeighbourPiece(selector, selector.CurrentIndex, result == ViewResult::NextPiece ? 1 : -1);
    if (next == 0) break;
    ShowTop(selector, next);
    selector.Places[platform::CurrentDirectory()] =
        ListPlace{selector.TopIndex, selector.CurrentIndex};
    result = OpenPiece(selector, next);
  }
  selector.session.slideshow.running = false;
  return result == ViewResult::LeaveProgram ? result : ViewResult::BackToList;
}

// Opens the highlighted entry: a piece, or a directory to go into.
ViewResult OpenCurrentEntry(SelectorState& selector) {
  const FileEntry* entry = FileTableEntry(selector.CurrentIndex);
  if (selector.CurrentIndex > selector.FileCount || entry == nullptr) return ViewResult::BackToList;
  const std::string here = platform::CurrentDirectory();
  const std::string name(entry->Name.View());
  // A directory keeps the place of what was last opened or entered in it;
  // going up is no such place.
  if (name != "..") selector.Places[here] = ListPlace{selector.TopIndex, selector.CurrentIndex};
  if (entry->IsDirectory) {
    const std::string& left = here;
    platform::ChangeDirectory(name);  // a failure rescans the same one
    // Going up lands on the directory (or archive) just left.
    const std::size_t cut = left.find_last_of('\\');
    selector.HighlightAfterScan =
        name == ".." && cut != std::string::npos ? left.substr(cut + 1) : std::string();
    selector.TopIndex = 0;
    selector.CurrentIndex = 1;
    selector.RescanDirectory = true;
    return ViewResult::BackToList;
  }
  if (entry->Size == 0) return ViewResult::BackToList;
  return OpenPieces(selector, selector.CurrentIndex);
}

// F6: the slideshow from the highlighted entry on (from the first piece
// after it when it is a directory or empty).
ViewResult StartSlideshow(SelectorState& selector) {
  const int16_t first =
      NeighbourPiece(selector, static_cast<int16_t>(selector.CurrentIndex - 1), 1);
  if (first == 0) return ViewResult::BackToList;
  selector.session.slideshow.running = true;
  return OpenPieces(selector, first);
}

// The setting after `value`, back to the first after `last`.
template <typename Setting>
Setting Cycled(Setting value, Setting last) {
  return value == last ? Setting{} : static_cast<Setting>(static_cast<uint8_t>(value) + 1);
}

void ExtendedKey(SelectorState& selector, uint8_t key) {
  selector.SearchText = "";
  ViewSettings& settings = selector.session.settings;
  int16_t& current = selector.CurrentIndex;
  int16_t& top = selector.TopIndex;
  const int16_t count = selector.FileCount;
  const int16_t kListRows = ListRows(selector);
  switch (key) {
    case kKeyF1:
      if (TextRows() != 25) SetTextRows(0);
      RunFade(FadeDirection::Out, 25, false);
      ShowHelpScreen();
      selector.RedrawScreen = true;
      break;
    case kKeyHome:
      current = 1;
      top = 0;
      break;
    case kKeyUp:
      if (current > 1) --current;
      if (current < top + 1) --top;
      break;
    case kKeyPgUp:
      if (current > 1) current = static_cast<int16_t>(current - kPageStep);
      if (current < 1) current = 1;
      if (current < top + 1) top = static_cast<int16_t>(current - 1);
      break;
    case kKeyEnd:
      // An empty list keeps the highlight on its first row.
      if (count > 0) {
        current = count;
        top = static_cast<int16_t>(count >= kListRows ? count - kListRows : 0);
      }
      break;
    case kKeyDown:
      if (current < count) ++current;
      if (current > top + kListRows) ++top;
      break;
    case kKeyPgDn:
      if (current < count) {
        current = static_cast<int16_t>(current + kPageStep);
        if (current > count) current = count;
      }
      if (current > top + kListRows) top = static_cast<int16_t>(current - kListRows);
      break;
    case kKeyF2:
      selector.FullList = !selector.FullList;
      selector.FilterOpen = false;
      selector.RedrawScreen = true;
      ShowTop(selector, current);
      break;
    case kKeyF3:
    case kKeyShiftF3:
      if (!selector.FullList) break;
      if (key == kKeyShiftF3) {
        selector.Descending = !selector.Descending;
      } else if (!selector.Sorted) {
        selector.Sort = SortColumn::Name;
      } else {
        selector.Sort = Cycled(selector.Sort, SortColumn::Size);
      }
      selector.Sorted = true;
      Rearrange(selector);
      break;
    case kKeyF4:
      if (selector.FullList) selector.FilterOpen = true;
      break;
    case kKeyAltF2:
      settings.textMode = Cycled(settings.textMode, TextMode::Rows50);
      break;
    case kKeyAltF3:
      settings.binMode = Cycled(settings.binMode, BinMode::Auto);
      break;
    case kKeyAltF4:
      settings.load = Cycled(settings.load, LoadMode::Big);
      break;
    case kKeyAltF5:
      settings.ice = Cycled(settings.ice, IceChoice::Blink);
      break;
    case kKeyAltF6:
      settings.baud = NextBaud(settings.baud, true);
      break;
    default:
      break;
  }
}

// A click on a column title: sorted by it, reversed when it already was.
void SortBy(SelectorState& selector, SortColumn column) {
  if (selector.Sorted && selector.Sort == column) {
    selector.Descending = !selector.Descending;
  } else {
    selector.Sorted = true;
    selector.Sort = column;
    selector.Descending = false;
  }
  Rearrange(selector);
}

// The entry shown at a text cell of the list, or 0.
int16_t EntryAt(const SelectorState& selector, int16_t column, int16_t row) {
  int16_t r = 0;
  if (selector.FullList) {
    r = static_cast<int16_t>(row - kFullListTitleRow);
  } else if (column >= kListFirstColumn && column <= kListLastColumn) {
    r = static_cast<int16_t>(row - kListTopRow);
  }
  if (r < 1 || r > ListRows(selector)) return 0;
  const auto index = static_cast<int16_t>(selector.TopIndex + r);
  return index <= selector.FileCount ? index : 0;
}

// The mouse in either list: a click highlights the entry under it (or sorts
// by the column title), a double-click opens it, the wheel moves the
// highlight an entry a notch.
bool SelectorMouse(SelectorState& selector, const ListInput& input) {
  selector.SearchText = "";
  if (input.kind == ListInput::Kind::Wheel) {
    for (int16_t i = 0; i < std::abs(input.notches); ++i)
      ExtendedKey(selector, input.notches > 0 ? kKeyDown : kKeyUp);
    return true;
  }
  if (selector.FullList && input.row == kFullListTitleRow) {
    if (const std::optional<SortColumn> column = ColumnTitleAt(input.column))
      SortBy(selector, *column);
    return true;
  }
  const int16_t index = EntryAt(selector, input.column, input.row);
  if (index == 0) return true;
  if (input.kind == ListInput::Kind::DoubleClick && index == selector.CurrentIndex)
    return OpenCurrentEntry(selector) != ViewResult::LeaveProgram;
  selector.CurrentIndex = index;
  return true;
}

// After a scan: the directory `..` came from, else the place this
// directory was left at in this run, else the top.
void RestorePlace(SelectorState& selector) {
  const std::string wanted = std::move(selector.HighlightAfterScan);
  selector.HighlightAfterScan.clear();
  if (!wanted.empty()) {
    for (int16_t i = 1; i <= selector.FileCount; ++i) {
      const FileEntry* entry = FileTableEntry(i);
      if (entry != nullptr && entry->Name.View() == wanted) return ShowTop(selector, i);
    }
  }
  auto kept = selector.Places.find(platform::CurrentDirectory());
  if (kept == selector.Places.end() || selector.FileCount == 0) return;
  const int16_t current = std::min(kept->second.CurrentIndex, selector.FileCount);
  const int16_t top = std::min<int16_t>(kept->second.TopIndex, static_cast<int16_t>(current - 1));
  selector.CurrentIndex = current;
  selector.TopIndex = std::max<int16_t>(top, static_cast<int16_t>(current - ListRows(selector)));
}

// The command line's file: highlighted and opened (an archive or directory
// entered) as Enter would; false when its view asks to leave.
bool OpenStartFile(SelectorState& selector) {
  const std::string wanted = std::move(selector.StartFile);
  selector.StartFile.clear();
  for (int16_t i = 1; i <= selector.FileCount; ++i) {
    const FileEntry* entry = FileTableEntry(i);
    if (entry == nullptr || entry->Name.View() == "..") continue;
    if (SameFolded(entry->LongName.View(), wanted) || SameFolded(entry->Name.View(), wanted)) {
      ShowTop(selector, i);
      return OpenCurrentEntry(selector) != ViewResult::LeaveProgram;
    }
  }
  return true;
}

}  // namespace

void DrawListRows(const ProgramState& state) {
  const SelectorState& selector = state.selector;
  for (int16_t r = 1; r <= kListRows; ++r) {
    int16_t i = static_cast<int16_t>(selector.TopIndex + r);
    const FileEntry* entry = i >= 1 && i <= selector.FileCount ? FileTableEntry(i) : nullptr;
    // Rows past the end of the list are blank in brown, also the first row
    // of an empty list, where CurrentIndex stays 1.
    bool highlighted = entry != nullptr && i == selector.CurrentIndex;
    const uint8_t attribute = highlighted ? 0x0E : 0x06;
    // Names and SAUCE text are data: drawn cell for cell, never as codes;
    // columns 47 and 64 keep the artwork's stripes.
    const auto row = static_cast<uint16_t>(kListTopRow + r);
    PutData(PadText(entry ? entry->Name.View() : "", 12, ' '), 35, row, attribute);
    PutData(PadText(entry ? entry->Title.View() : "", 16, ' '), 48, row, attribute);
    PutData(PadText(entry ? entry->Author.View() : "", 15, ' '), 65, row, attribute);
  }
}

bool SelectorKey(ProgramState& state, uint8_t code, uint8_t extended) {
  SelectorState& selector = state.selector;
  if (selector.FilterOpen && code != 0 && FilterKey(selector, code)) return true;
  switch (code) {
    case 0:
      if (extended == kKeyF6) {
        selector.SearchText = "";
        return StartSlideshow(selector) != ViewResult::LeaveProgram;
      }
      ExtendedKey(selector, extended);
      return true;
    case kKeyEscape:
      return false;
    case kKeyEnter:
      selector.SearchText = "";
      return OpenCurrentEntry(selector) != ViewResult::LeaveProgram;
    case kKeyBackspace:
      if (!selector.SearchText.Empty()) --selector.SearchText.length;
      return true;
    case kKeyTab:
      if (selector.CurrentIndex <= selector.FileCount) {
        const FileEntry* entry = FileTableEntry(selector.CurrentIndex);
        if (entry != nullptr && !entry->IsDirectory) {
          if (TextRows() != 25) SetTextRows(0);
          RunFade(FadeDirection::Out, 25, false);
          ShowSauceRecord(entry->Name.View());
          selector.RedrawScreen = true;
        } else if (entry != nullptr && ShowArchiveNotes(entry->Name.View())) {
          selector.RedrawScreen = true;
        }
      }
      return true;
    default:
      TypeAhead(selector, code);
      return true;
  }
}

void SelectorLoop(ProgramState& state) {
  SelectorState& selector = state.selector;
  selector.FileCount = 0;
  selector.SearchText = "";
  selector.RedrawScreen = true;
  selector.RescanDirectory = true;
  ListInputReader input(Mouse().MousePresent);
  for (;;) {
    // The window names the directory the list shows, again after each view.
    const bool titleStale = selector.RedrawScreen || selector.RescanDirectory;
    if (selector.RedrawScreen) {
      if (selector.FullList) {
        const uint8_t rows = selector.session.settings.textMode == TextMode::Rows50 ? 50 : 25;
        SetTextRows(rows == 50 ? 1 : 0);
        SetCursorShape(3);
      } else {
        if (TextRows() != 25) SetTextRows(0);
        DrawMainScreen(state);
      }
      selector.RedrawScreen = false;
    }
    if (selector.RescanDirectory) {
      if (!selector.FullList) ShowActivity(false);
      selector.TableCount = ScanDirectory();
      selector.FileCount = selector.TableCount;
      selector.Filter = "";
      selector.FilterOpen = false;
      if (selector.Sorted) ArrangeList(selector);
      selector.RescanDirectory = false;
      RestorePlace(selector);
      if (!selector.StartFile.empty()) {
        if (!OpenStartFile(selector)) return ShowTitle("");
        continue;  // the archive entered, or the list after the view
      }
    }
    if (titleStale) {
      ShowTitle(ListPath());
      input.Forget();
    }
    if (selector.FullList) {
      DrawFullList(state);
    } else {
      DrawListRows(state);
      DrawStatusFields(state);
      ShowActivity(true);
    }
    const ListInput next = input.Next();
    const bool goOn = next.kind == ListInput::Kind::Key
                          ? SelectorKey(state, next.code, next.extended)
                          : SelectorMouse(selector, next);
    if (!goOn) return ShowTitle("");
  }
}

}  // namespace zirconia
