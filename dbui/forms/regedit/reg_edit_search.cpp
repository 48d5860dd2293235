// The search walk of the configuration tree editor: from the current node
// and row, depth first through the tree, testing node names, key names and
// key values; each "Найти далее" goes on after the last hit.
#include <functional>

#include "core/registry/reg_def.h"
#include "core/streams/stream_routines.h"
#include "core/text/strings.h"
#include "dbui/forms/regedit/reg_edit_frame.h"
#include "dbui/forms/regedit/reg_edit_text.h"
#include "dbui/forms/regedit/search_form.h"
#include "lib/progress/progress.h"
#include "platform/classes/actions.h"
#include "platform/os/codepage.h"
#include "platform/os/ticks.h"
#include "platform/widgets/views.h"

namespace {

constexpr uint64_t kSearchProgressMs = 500;

bool TextHas(const std::string& Text, const std::string& Word, bool CaseSensitive) {
  if (Word.empty()) return false;
  if (CaseSensitive) return Text.find(Word) != std::string::npos;
  return os::UpperCase1251(Text).find(os::UpperCase1251(Word)) != std::string::npos;
}

std::string LastPart(const std::string& Path) {
  const std::vector<std::string> parts = SplitRegEditPath(Path);
  return parts.empty() ? std::string() : parts.back();
}

}  // namespace

bool tRegEditFrame::FindInNode(const std::vector<std::string>& Words, const std::string& Path,
                               int32_t StartRow, bool SkipOwnName, tSearchOptions Options,
                               int32_t& FoundRow) {
  FoundRow = -1;
  const bool caseSensitive = (Options & SearchOpt(soCaseSensitive)) != 0;
  if ((Options & SearchOpt(soNodeNames)) != 0 && !SkipOwnName) {
    const std::string own = LastPart(Path);
    for (const std::string& word : Words)
      if (TextHas(own, word, caseSensitive)) return true;
  }
  const bool names = (Options & SearchOpt(soKeyNames)) != 0;
  const bool values = (Options & SearchOpt(soKeyValues)) != 0;
  if (!names && !values) return false;
  // The search owns the working node now; the listing starts again at its end.
  FreeListing();
  OpenPath(Path);
  Owned<tRegSelection> snapshot(node_->CreateSnapshot());
  Owned<tProgress> none;
  uint64_t shown = os::TickCount();
  int32_t row = -1;
  const int32_t count = snapshot->GetCount();
  for (int32_t i = 1; i <= count; ++i) {
    tRegItemDef def = snapshot->GetItemDef(i, values ? kRegDefStream : 0);
    TItemDefStreamGuard guard(def);
    if (def.TypeId == kRegTypeNode) continue;
    ++row;
    if (row <= StartRow) continue;
    if (searchProgress_ != nullptr && os::TickCount() - shown >= kSearchProgressMs) {
      shown = os::TickCount();
      searchProgress_->UpdateE();
    }
    for (const std::string& word : Words) {
      if (names && TextHas(os::OemToAnsi(def.Name), word, caseSensitive)) {
        FoundRow = row;
        return true;
      }
      if (!values || def.Stream == nullptr || word.empty()) continue;
      bool hit = false;
      if (def.TypeId == kRegTypeBinary) {
        // Bytes are bytes: letter case always counts.
        def.Stream->SetPosition(0);
        hit = FindString(def.Stream, word, def.Stream->Size()) >= 0;
      } else if (def.TypeId == kRegTypeAscii || def.TypeId == kRegTypeText) {
        def.Stream->SetPosition(0);
        const std::string text =
            def.TypeId == kRegTypeAscii ? ReadAscii(def.Stream) : ReadText(def.Stream);
        hit = TextHas(os::OemToAnsi(text), word, caseSensitive);
      }
      if (hit) {
        FoundRow = row;
        return true;
      }
    }
  }
  return false;
}

std::string tRegEditFrame::FindNextNode(const std::vector<std::string>& Words,
                                        const std::string& Path, int32_t StartRow, bool SkipOwnName,
                                        tSearchOptions Options, int32_t& FoundRow) {
  std::string path = Path;
  int32_t row = StartRow;
  bool skip = SkipOwnName;
  while (!path.empty()) {
    if (searchProgress_ != nullptr) {
      searchProgress_->SetText(path);
      searchProgress_->UpdateE();
    }
    if (FindInNode(Words, path, row, skip, Options, FoundRow)) return path;
    std::string next = GetFirstChild(path);
    if (next.empty()) next = GetNextSibling(path);
    if (next.empty()) next = GetParentSibling(path);
    path = next;
    row = -1;
    skip = false;
  }
  FoundRow = -1;
  return "";
}

std::string tRegEditFrame::GetFirstChild(const std::string& Path) {
  OpenPath(Path);
  Owned<tRegSelection> snapshot(node_->CreateSnapshot());
  const int32_t count = snapshot->GetCount();
  for (int32_t i = 1; i <= count; ++i) {
    const tRegItemDef def = snapshot->GetItemDef(i, 0);
    if (def.TypeId == kRegTypeNode) return Path + os::OemToAnsi(def.Name) + "\\";
  }
  return "";
}

std::string tRegEditFrame::GetNextSibling(const std::string& Path) {
  const std::string parent = RegEditParentPath(Path);
  if (parent.empty()) return "";
  const std::string own = os::AnsiToOem(LastPart(Path));
  OpenPath(parent);
  Owned<tRegSelection> snapshot(node_->CreateSnapshot());
  const int32_t count = snapshot->GetCount();
  bool passed = false;
  for (int32_t i = 1; i <= count; ++i) {
    const tRegItemDef def = snapshot->GetItemDef(i, 0);
    if (def.TypeId != kRegTypeNode) continue;
    if (passed) return parent + os::OemToAnsi(def.Name) + "\\";
    passed = def.Name == own;
  }
  return "";
}

std::string tRegEditFrame::GetParentSibling(const std::string& Path) {
  for (std::string up = RegEditParentPath(Path); !up.empty(); up = RegEditParentPath(up)) {
    const std::string sibling = GetNextSibling(up);
    if (!sibling.empty()) return sibling;
  }
  return "";
}

tSearchForm* tRegEditFrame::CheckSearch() {
  if (search_ == nullptr) {
    search_ = new tSearchForm(nullptr);
    search_->SetFindNext(TNotifyEvent::Bind<&tRegEditFrame::FindNextClick>(this));
  }
  return search_;
}

void tRegEditFrame::SearchExecute(TObject*) {
  if (storage_ == nullptr) return;
  CheckSearch()->ShowModal();
  UpdateActions();
}

void tRegEditFrame::FindNextClick(TObject*) { Action_FindNext->Execute(); }

void tRegEditFrame::FindNextExecute(TObject*) {
  if (search_ == nullptr || storage_ == nullptr || Tree->Selected() == nullptr) return;
  if (search_->Visible()) search_->SetModalResult(mrOk);
  const std::string startPath = SelectedPath();
  const std::vector<TListItem*> selected = SelectedRows();
  const int32_t startRow = selected.empty() ? -1 : selected.front()->Index();
  const tSearchOptions options = search_->GetSearchOptions();
  const std::string text = search_->GetSearchString();
  const std::vector<std::string> words =
      search_->GetSearchWholeString() ? std::vector<std::string>{text} : Split(text, " ", false);
  SetDoUpdate(false);
  Owned<tProgress> progress = CreateProgressWindowDef("Подождите...", "Поиск", true, 0);
  searchProgress_ = progress.get();
  TCustomForm* form = GetParentForm(this);
  auto finish = [&] {
    searchProgress_ = nullptr;
    search_->SetEnabled(true);
    if (form != nullptr) form->SetEnabled(true);
    progress.reset();
  };
  int32_t foundRow = -1;
  std::string found;
  try {
    if (form != nullptr) form->SetEnabled(false);
    search_->SetEnabled(false);
    found = FindNextNode(words, startPath, startRow, startRow >= 0, options, foundRow);
    // The start node's own name is no hit of a search that starts there.
    if (found == startPath && foundRow == startRow)
      found = FindNextNode(words, startPath, startRow, true, options, foundRow);
  } catch (...) {
    finish();
    SetDoUpdate(true);
    UpdateListView(SelectedPath());
    throw;
  }
  finish();
  if (!found.empty()) {
    GoToPath(found);
    if (foundRow >= 0) {
      if (ListView->CanFocus()) ListView->SetFocus();
      pending_ = foundRow;
    } else if (Tree->CanFocus()) {
      Tree->SetFocus();
    }
  } else {
    GoToPath(startPath);
    if (startRow >= 0) pending_ = startRow;
    ShowRegEditInfo("Поиск завершен.");
  }
  SetDoUpdate(true);
  UpdateListView(SelectedPath());
  UpdateActions();
}
