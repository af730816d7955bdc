// Sorting and filtering the file table's records.
#include "shell/list_order.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace zirconia {
namespace {

char Folded(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool Contains(std::string_view text, std::string_view part) {
  return std::search(text.begin(), text.end(), part.begin(), part.end(),
                     [](char a, char b) { return Folded(a) == Folded(b); }) != text.end();
}

int CompareFolded(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(Folded(a[i]));
    const auto y = static_cast<unsigned char>(Folded(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// 0 for `..`, 1 for directories, 2 for files.
int Group(const FileEntry& entry) {
  if (entry.Name.View() == "..") return 0;
  return entry.IsDirectory ? 1 : 2;
}

int CompareBy(SortColumn column, const FileEntry& a, const FileEntry& b) {
  switch (column) {
    case SortColumn::Name:
      return CompareFolded(a.LongName.View(), b.LongName.View());
    case SortColumn::Title:
      return CompareFolded(a.Title.View(), b.Title.View());
    case SortColumn::Author:
      return CompareFolded(a.Author.View(), b.Author.View());
    case SortColumn::Group:
      return CompareFolded(a.Group.View(), b.Group.View());
    case SortColumn::Date:
      return a.Date.View().compare(b.Date.View());
    case SortColumn::Size:
      return a.Size == b.Size ? 0 : (a.Size < b.Size ? -1 : 1);
  }
  return 0;
}

}  // namespace

bool FilterKeeps(const FileEntry& entry, std::string_view filter) {
  if (filter.empty()) return true;
  return Contains(entry.LongName.View(), filter) || Contains(entry.Title.View(), filter) ||
         Contains(entry.Author.View(), filter) || Contains(entry.Group.View(), filter);
}

void ArrangeList(SelectorState& selector) {
  std::span<FileEntry*> slots = FileTableSlots(selector.TableCount);
  const std::string_view filter = selector.Filter.View();
  std::vector<FileEntry*> order(slots.begin(), slots.end());
  if (selector.Sorted) {
    std::sort(order.begin(), order.end(), [&](const FileEntry* x, const FileEntry* y) {
      if (Group(*x) != Group(*y)) return Group(*x) < Group(*y);
      int by = CompareBy(selector.Sort, *x, *y);
      if (selector.Descending) by = -by;
      if (by == 0) by = CompareFolded(x->LongName.View(), y->LongName.View());
      return by != 0 ? by < 0 : x->Listed < y->Listed;
    });
  } else {
    std::sort(order.begin(), order.end(),
              [](const FileEntry* x, const FileEntry* y) { return x->Listed < y->Listed; });
  }
  auto kept = std::stable_partition(order.begin(), order.end(), [&](const FileEntry* entry) {
    return FilterKeeps(*entry, filter);
  });
  std::copy(order.begin(), order.end(), slots.begin());
  selector.FileCount = static_cast<int16_t>(kept - order.begin());
}

std::string_view SortColumnName(SortColumn column) {
  static constexpr std::string_view kNames[] = {"name", "title", "author", "group", "date", "size"};
  return kNames[static_cast<std::size_t>(column)];
}

}  // namespace zirconia
