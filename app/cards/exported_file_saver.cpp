#include "app/cards/exported_file_saver.h"

#include "app/cards/card_slot.h"
#include "app/notices/buttons_panel.h"
#include "app/workspace/workspace_slots.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/guid_string.h"
#include "core/sys/identity.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/common/file_utils.h"
#include "guestdomain/common/program_settings.h"
#include "guestdomain/export/export_territory.h"
#include "lib/checksum/base64.h"
#include "platform/classes/actions.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/text_measure.h"
#include "uiframework/shell/seven_zip.h"

namespace {

constexpr char kSaveFolder[] = "EXP_SAVE";

// The protocol tables and their row keys.
std::string RowKeyField(const std::string& Table) {
  if (AnsiSameText(Table, "REGPR_RF")) return "КодЗаписРФ";
  return "КодЗаписи";
}

std::string SaveFolder() { return AddBackSlash(ExchangeRoot() + kSaveFolder); }

bool Exists(const std::string& Path) {
  bool exists = false;
  return SFileExists(Path, exists) && exists;
}

void WriteFile(const std::string& Path, const std::string& Bytes) {
  if (os::ReplaceFile(*os::CurrentFileSystem(), Path, Bytes.data(), Bytes.size()) != 0)
    throw EError(Format("Не удалось записать файл \"%s\".", Path.c_str()));
}

const bool kRegistered =
    (RegisterEventSlot("TFHExportedFileSave", &AttachCardHandler<TFHExportedFileSave>),
     RegisterEventSlot("TExportedFileSavePlugIn",
                       [](TComEvent& Event) {
                         new TExportedFileSavePlugIn(
                             static_cast<TEvent_TableBrowser_Prepare*>(Event.Data)->Connector);
                       }),
     true);

}  // namespace

TExportedFileSaver::TExportedFileSaver(TCustomConnection* Connection, TDataSet* ProtocolRow) {
  std::string table;
  TryGetTableName(ProtocolRow, table);
  const std::string keyField = RowKeyField(table);
  Owned<TDataSet> row(
      SelectByFieldValue(Connection, table, keyField,
                         tReqValue::Int(ProtocolRow->FieldByName(keyField)->AsInteger())));
  if (row->IsEmpty()) throw ELog(EError(_SWrongProtocolDetail), 1);
  const int32_t sendKey = row->FieldByName("КодПроток")->AsInteger();
  Owned<TDataSet> send(
      SelectByFieldValue(Connection, "PROTOCOL", "КодПроток", tReqValue::Int(sendKey)));
  if (send->IsEmpty()) throw ELog(EError(Format(_SProtocolNotFound, "КодПроток", sendKey)), 1);
  constants_ = GetDBConstantsByExportTerritoryType(send->FieldByName("ТипВыгруз")->AsInteger());
  const std::string time =
      FormatDateTime("yyyymmddhhnnss", send->FieldByName("ДатаВыгруз")->AsDateTime() +
                                           send->FieldByName("ВремяВыгр")->AsDateTime());
  const int32_t number = send->FieldByName("N посылки")->AsInteger();
  fileName_ =
      GenerateExportFileName(number, row->FieldByName(constants_.ObjectKeyField)->AsInteger(), time,
                             GetProgramSettings(Connection).OwnerId, constants_);
  packageName_ = GenerateExportArchiveName(number, time, constants_);
  tempFolder_ = AddBackSlash(AddBackSlash(AddBackSlash(StartDirectory) + "TEMP") + ClassName() +
                             CreateGUIDString());
  SCreateDirE(tempFolder_);
}

TExportedFileSaver::~TExportedFileSaver() {
  RemoveDirTree(tempFolder_);
  os::CurrentFileSystem()->RemoveDir(DeleteBackSlash(tempFolder_));
}

std::string TExportedFileSaver::ExtractFrom(const std::string& Path) {
  TSevenZipInArchive archive(kZipFormatClass);
  archive.OpenFile(Path);
  for (const TSevenZipInArchive::Item& item : archive.Items()) {
    if (item.Folder || !AnsiSameText(item.Name, fileName_)) continue;
    // Written under our own name: the archive's name is never a path here.
    const std::string target = tempFolder_ + fileName_;
    WriteFile(target, item.Data);
    return target;
  }
  return "";
}

std::string TExportedFileSaver::FindFile() {
  const std::string folder = SaveFolder();
  if (Exists(folder + Base64Name())) {
    std::string text;
    if (os::ReadWholeFile(*os::CurrentFileSystem(), folder + Base64Name(), &text) != 0)
      throw EError(Format("Не удалось прочитать файл \"%s\".", (folder + Base64Name()).c_str()));
    std::string bytes;
    Base64Decode(text, bytes);
    const std::string zip = tempFolder_ + Base64Name() + ".zip";
    WriteFile(zip, bytes);
    std::string found = ExtractFrom(zip);
    if (!found.empty()) return found;
  } else if (Exists(folder + packageName_)) {
    std::string found = ExtractFrom(folder + packageName_);
    if (!found.empty()) return found;
  }
  return Exists(folder + fileName_) ? folder + fileName_ : std::string();
}

void SaveExportedFile(TCustomConnection* Connection, TDataSet* ProtocolRow) {
  if (!ProtocolRow->Active() || ProtocolRow->IsEmpty()) return;
  Owned<TExportedFileSaver> saver(new TExportedFileSaver(Connection, ProtocolRow));
  const std::string found = saver->FindFile();
  if (found.empty()) {
    MessageBox(os::AnsiToOem(_SExportedFileNotFound), kMbKindWarning | kMbOk);
    return;
  }
  TSaveDialog dialog;
  dialog.SetFileName(saver->FileName());
  dialog.SetDefaultExt("xml");
  dialog.SetFilter(Format(_SExportedFilesFilter, ".xml"));
  dialog.SetOptions(dialog.Options() | ofOverwritePrompt);
  if (dialog.Execute()) CopyFileE(found, dialog.FileName(), false);
}

TFHExportedFileSave::TFHExportedFileSave(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  TButton* button = GetButtonsPanel(Form)->AddButton(_SSaveExportedFile);
  button->SetName("Button_SaveExportedFile");
  button->SetOnClick(TNotifyEvent::Bind<&TFHExportedFileSave::ButtonClick>(this));
}

void TFHExportedFileSave::ButtonClick(TObject*) { SaveExportedFile(GetConnection(), GetDataSet()); }

TExportedFileSavePlugIn::TExportedFileSavePlugIn(TTableBrowserConnector* Connector)
    : TTableBrowserPlugIn(Connector) {
  TTableBrowser* browser = get_Browser();
  auto* action = action_ = new TAction(browser);
  action->SetName("Action_SaveExportedFile");
  action->SetCaption(_SSaveExportedFile);
  InstallEventHandler(action, kEvActionExecute,
                      TComEventHandler::Bind<&TExportedFileSavePlugIn::hnd_Execute>(this));
  InstallEventHandler(action, kEvActionUpdate,
                      TComEventHandler::Bind<&TExportedFileSavePlugIn::hnd_Update>(this));
  auto* item = new TMenuItem(browser);
  item->SetAction(action);
  browser->Menu()->Items()->Add(item);
}

void TExportedFileSavePlugIn::hnd_Update(TComEvent& Event) {
  TDataSet* data = get_Browser()->GetDataSet();
  action_->SetEnabled(data != nullptr && data->Active() && !data->IsEmpty());
  Event.Handled = true;
}

void TExportedFileSavePlugIn::hnd_Execute(TComEvent& Event) {
  Event.Handled = true;
  TDataSet* data = get_Browser()->GetDataSet();
  SaveExportedFile(ConnectionOfDataSet(data), data);
}
