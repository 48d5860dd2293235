// The dialogs that the editors of report objects open, as entry points
// that the dialogs' own units install: the text, display-format and
// aggregate dialogs of text cells, and the dialogs for frames, pictures,
// lines, data bands and groups. An entry that nobody installed raises
// "Находится в реализации", so the inspector shows it and nothing changes.
// The page dialog is the page settings dialog; the cell dialogs are
// installed beside it.
#pragma once

#include <functional>
#include <string>

class TfrxCustomMemoView;
class TfrxFormat;
class TfrxFrame;
class TPicture;
class TStrings;
class TfrxReportPage;
class TfrxDataBand;
class TfrxGroupHeader;

inline constexpr char kNotImplementedYet[] = "Находится в реализации";

struct tfrDesignerDialogs {
  // Each returns true on OK, having written its result into its argument.
  std::function<bool(TfrxCustomMemoView* Memo, std::string& Text)> EditMemoText;
  std::function<bool(TfrxCustomMemoView* Memo, std::string& Text)> EditSysMemoText;
  std::function<bool(TfrxFormat* Format)> EditDisplayFormat;
  std::function<bool(TfrxFrame* Frame)> EditFrame;
  std::function<bool(TPicture* Picture)> EditPicture;
  std::function<bool(TStrings* Lines)> EditStrings;
  std::function<bool(TfrxReportPage* Page)> EditPage;
  std::function<bool(TfrxDataBand* Band)> EditDataBand;
  std::function<bool(TfrxGroupHeader* Band)> EditGroup;
};

tfrDesignerDialogs& frxDesignerDialogs();

// Runs the installed entry, raising EError kNotImplementedYet when none is.
template <class F, class... A>
bool frxRunDialog(const F& Entry, A&&... Args);

[[noreturn]] void RaiseNotImplementedYet();

template <class F, class... A>
bool frxRunDialog(const F& Entry, A&&... Args) {
  if (!Entry) RaiseNotImplementedYet();
  return Entry(std::forward<A>(Args)...);
}
