// The bus events of a document frame (sent on the frame), and the answers
// for a table of stored files: the suggested file name from "ИмяФайла" and
// "Расширение", and the file fields filled when a file is loaded.
#pragma once

#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "platform/classes/dataset.h"

// The filter of the load and save dialogs (data: TEvent_DBInputBLOB_Get-
// DialogFilter; default: "*.EXT|*.EXT|Все файлы|*.*" for a known extension).
inline constexpr std::string_view kEvDBInputBLOBGetDialogFilter = "7T4ZSVUTL";
// The file name suggested by the save dialog (data: TEvent_DBInputBLOB_Get-
// DialogFileName; no default: empty).
inline constexpr std::string_view kEvDBInputBLOBGetDialogFileName = "K7N8J2YRX";
// May a chosen or scanned file be loaded (data: TEvent_DBInputBLOB_Check-
// FileType; no default: accepted).
inline constexpr std::string_view kEvDBInputBLOBCheckFileType = "K8SRHXJ61";
// Load a file into the field (data: TEvent_DBInputBLOB_LoadFromFile;
// default: the whole file).
inline constexpr std::string_view kEvDBInputBLOBLoadFromFile = "E137XOK8A";

struct TEvent_DBInputBLOB_GetDialogFilter {
  TComponent* BLOBInput = nullptr;
  std::string Filter;
};
struct TEvent_DBInputBLOB_GetDialogFileName {
  TComponent* BLOBInput = nullptr;
  std::string FileName;
};
struct TEvent_DBInputBLOB_CheckFileType {
  std::string FileName;
  bool Accepted = true;
};
struct TEvent_DBInputBLOB_LoadFromFile {
  TComponent* BLOBInput = nullptr;
  std::string FileName;
};

inline constexpr char _SFileTypeNotSupported[] = "Тип файла не поддерживается.";

// Whether DataSet keeps stored files ("Расширение" and "ИмяФайла").
bool IsFileDocumentDataSet(TDataSet* DataSet);

// Answers the file-name and load events of one document frame over a
// table of stored files; dies with the frame.
class TFileDocumentHelper : public TSBaseClass {
  KALO_CLASS(TFileDocumentHelper, TSBaseClass)
 public:
  // Link: the frame's data link (the record to read and fill).
  TFileDocumentHelper(TComponent* BLOBInput, TDataLink* Link);

 private:
  // "ИмяФайла", with "Расширение" as its extension when it has none; a
  // record being edited is updated first.
  void hnd_DBInputBLOB_GetFileName(TComEvent& event);
  // SetDataSetOSFields; the default still loads the file.
  void hnd_DBInputBLOB_LoadFromFile(TComEvent& event);

  TDataLink* link_;
};
