// The work that a browser's commands hand to other parts of the program:
// the request designer and editor, the entry of a request's parameters,
// the grid's field search and the grid's copy to the clipboard or the
// printer. Each is an application event without a default; a browser's
// command that needs one stays disabled while nobody answers it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TCustomConnection;
class TDataSet;
class TDataSource;
class TMDBGrid;
class TObject;

// Edit a request in the designer (data: TEvent_ExecReqForm). The handler
// edits Request in place (it may replace it; the caller owns the result)
// and sets Result when the user confirmed.
inline constexpr std::string_view kEvExecReqForm = "6RD3M1QTW";
struct TEvent_ExecReqForm {
  int32_t Mode = 111;
  std::string Name;
  TCustomConnection* Connection = nullptr;
  const std::vector<TDataSource*>* LinkSources = nullptr;
  TDataSet* DataSet = nullptr;
  TObject* Request = nullptr;
  bool Result = false;
};

// Edit the requests of a dataset (data: TEvent_EditRequests); Changed when
// the requests changed.
inline constexpr std::string_view kEvEditRequests = "P0WJ7E2KC";
struct TEvent_EditRequests {
  TDataSet* DataSet = nullptr;
  const std::vector<TDataSource*>* LinkSources = nullptr;
  std::string Name;
  bool Changed = false;
};

// Start (Next false) or continue (Next true) the field search of a grid
// (data: TEvent_GridFieldSearch).
inline constexpr std::string_view kEvGridFieldSearch = "T4QY0BMN8";
struct TEvent_GridFieldSearch {
  TMDBGrid* Grid = nullptr;
  bool Next = false;
};

// Copy the grid's rows to the clipboard or the printer (data:
// TEvent_GridCopy); the handler shows its own progress, titled
// "Копирование...", with Text, and lets the user cancel.
inline constexpr std::string_view kEvGridCopy = "W2XK6CJ9D";
struct TEvent_GridCopy {
  TMDBGrid* Grid = nullptr;
  bool ToPrinter = false;
  std::string Text;
};
inline constexpr char _SCopyingCaption[] = "Копирование...";
inline constexpr char _SCopyingToClipboard[] = "Копирование в буфер обмена";
inline constexpr char _SCopyingToPrinter[] = "Копирование на принтер";
