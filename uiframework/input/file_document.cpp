/*
 * Recognizes a table of stored files by two of its fields and, hung on a frame's bus events,
 * supplies the suggested file name and fills the file fields on loading. The helper keeps only the
 * link, so each event works on whatever dataset the link has at that moment.
 */
#include "uiframework/input/file_document.h"

#include "core/bus/bus.h"
#include "core/bus/event.h"
#include "core/sys/paths.h"
#include "uiframework/datasets/dataset_utils.h"

namespace {

// The extension without its dot; empty for none or a bare dot.
std::string ExtensionOf(const std::string& FileName) {
  // The path goes first, so a dot in a directory name is not taken for an extension.
  const std::string name = ExtractFileName(FileName);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

}  // namespace

bool IsFileDocumentDataSet(TDataSet* DataSet) {
  return DataSet != nullptr && DataSet->FindField("Расширение") != nullptr &&
         DataSet->FindField("ИмяФайла") != nullptr;
}

TFileDocumentHelper::TFileDocumentHelper(TComponent* BLOBInput, TDataLink* Link) : link_(Link) {
  InstallEventHandler(BLOBInput, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(
      BLOBInput, kEvDBInputBLOBGetDialogFileName,
      TComEventHandler::Bind<&TFileDocumentHelper::hnd_DBInputBLOB_GetFileName>(this));
  InstallEventHandler(
      BLOBInput, kEvDBInputBLOBLoadFromFile,
      TComEventHandler::Bind<&TFileDocumentHelper::hnd_DBInputBLOB_LoadFromFile>(this));
}

void TFileDocumentHelper::hnd_DBInputBLOB_GetFileName(TComEvent& event) {
  auto* data = static_cast<TEvent_DBInputBLOB_GetDialogFileName*>(event.Data);
  TDataSet* ds = link_->DataSet();
  if (ds == nullptr) return;
  const TDataSetState state = ds->State();
  // Text still in a control reaches the record here, so the name read below is the one the user
  // sees.
  if (state == dsEdit || state == dsInsert || state == dsSetKey) ds->UpdateRecord();
  TField* nameField = ds->FindField("ИмяФайла");
  data->FileName = nameField != nullptr ? nameField->AsString() : std::string();
  if (!ExtensionOf(data->FileName).empty()) return;
  TField* extField = ds->FindField("Расширение");
  std::string ext = extField != nullptr ? extField->AsString() : std::string();
  if (ext.empty()) return;
  // A bare trailing dot counts as no extension: "report." with "pdf" loses its dot, gains ".pdf"
  // and ends as "report.pdf".
  if (!data->FileName.empty() && data->FileName.back() == '.') data->FileName.pop_back();
  if (ext.front() != '.') ext.insert(0, ".");
  data->FileName += ext;
}

void TFileDocumentHelper::hnd_DBInputBLOB_LoadFromFile(TComEvent& event) {
  auto* data = static_cast<TEvent_DBInputBLOB_LoadFromFile*>(event.Data);
  if (TDataSet* ds = link_->DataSet()) SetDataSetOSFields(ds, data->FileName);
}

