#include "dbui/forms/deskmenu/desk_menu_form.h"

#include <filesystem>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "core/text/strings.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/startup/temp_tab.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/deskmenu/desk_menu.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "engine/ks.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/text_compare.h"
#include "platform/widgets/forms.h"
#include "uiframework/forms/cards/card_builder.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/shell/open_save_dialog.h"

namespace {

constexpr char kFileOptions[] = "--title=\"Выбор файла\"";
constexpr char kKindOptions[] = "%s --ext=\"%s\" --filter=\"*%s|*%s\"";
constexpr char kDirOption[] = "%s --dir=\"%s\"";
constexpr char kTemplateOptions[] =
    "--filter=\"*.rtf;*.pdf;*.xls|*.rtf;*.pdf;*.xls\" --title=\"Выбор файла шаблона отчета\" "
    "--dir=\"%s\"";

// Folder of a file without its trailing "/".
std::string FolderOf(const std::string& file) { return DeleteBackSlash(ExtractFilePath(file)); }

// Folder as the path that leads there from Base ("" for Base itself); a
// folder that no relative path reaches stays absolute.
std::string RelativeFolder(const std::string& folder, const std::string& base) {
  namespace fs = std::filesystem;
  const fs::path relative =
      fs::path(PathWithDrive(folder)).lexically_relative(fs::path(PathWithDrive(base)));
  if (relative.empty()) return folder;
  return relative == "." ? std::string() : relative.string();
}

// The folder of Kind's files from CHAP_REF, under the database folder; ""
// when none is given.
std::string KindFolder(TMeridDB_Connection* connection, int32_t kind) {
  if (connection->DBMS()->Schema()->FindSubSchemaAddr(kDeskMenuKindsTable) == nullptr) return "";
  Owned<TMeridDB_Table> kinds(connection->OpenDataSet(kDeskMenuKindsTable, true));
  for (kinds->First(); !kinds->Eof(); kinds->Next()) {
    if (kinds->FieldByName(kDmKind)->AsInteger() != kind) continue;
    const std::string folder = TrimSp(kinds->FieldByName(kKindFolderField)->AsString());
    return folder.empty() ? folder : DeskMenuPathName(DeskMenuDatabaseFolder(connection), folder);
  }
  return "";
}

void MakeCard(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_RowCommandForm*>(event.Data);
  auto* table = As<TMeridDB_Table>(data->NewDataSet);
  if (table == nullptr || !SameText(table->GetTableName(), kDeskMenuTable)) return;
  data->Form =
      CreateFormByCommand(data->DataSet, data->NewDataSet, kDeskMenuCardFrame, data->Command);
  if (data->Form == nullptr) return;
  new tDeskMenuFormHandler(data->Form);
  event.Handled = true;
}

}  // namespace

tDeskMenuFormHandler::tDeskMenuFormHandler(TForm* Card) : card_(Card) {
  auto* form = As<tCommonViewEditForm>(card_);
  TDataSet* main = form != nullptr ? form->MainDataSet() : nullptr;
  TDBEditFrame* tableFrame = FindEditFrameByFieldName(card_, kDmTable, main);
  Table = As<TMeridDB_Table>(tableFrame->get_DataSet());
  Contract(Table != nullptr, "Карточка меню обстановок: нужна таблица БД Kestar");
  KindFrame = FindEditFrameByFieldName(card_, kDmKind, main);
  TWinControl* fileControl = FindEditFrameByFieldName(card_, kDmFile, main)->GetControl();
  FillTablesList();
  try {
    if (auto* choice = As<TDBObjectChoice>(tableFrame->get_Control())) {
      choice->TableName = TablesList->GetSubSchemaName();
      choice->KeyName = kTablesListName;
      choice->UpdateContent();
    }
  } catch (...) {
    DropTablesList();
    throw;
  }
  // Nothing fails from here: a constructor that raised leaves no handler
  // behind.
  fileControl_ = fileControl;
  InstallEventHandler(fileControl_, kEvFileInputOpenButton,
                      TComEventHandler::Bind<&tDeskMenuFormHandler::hnd_OpenButton>(this));
  InstallEventHandler(card_, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

tDeskMenuFormHandler::~tDeskMenuFormHandler() {
  RemoveEventHandler(card_, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  if (fileControl_ != nullptr)
    RemoveEventHandler(fileControl_, kEvFileInputOpenButton,
                       TComEventHandler::Bind<&tDeskMenuFormHandler::hnd_OpenButton>(this));
  DropTablesList();
}

void tDeskMenuFormHandler::DropTablesList() {
  LogFailureOf("Не удалось удалить временную таблицу списка таблиц",
               [&] { DropSubSchema(TablesList, true); });
}

void tDeskMenuFormHandler::FillTablesList() {
  TMeridDB_Connection* connection = Table->Connection();
  TSubd* db = connection->DBMS();
  TablesList = CreateTempSubSchemaEx(db);
  try {
    TablesList->PutSubSchemaTitle(kTablesListTitle);
    AddTempField(TablesList, kTablesListName, "Имя таблицы", indASCII, 8, kVisLeft, kSfMain);
    AddTempField(TablesList, kTablesListTitleField, "Название", indASCII, 30, kVisLeft, kSfData);
    if (const int16_t status = CreateTable(true, TablesList); status < 0)
      throw EKSException(status, TablesList->GetSubSchemaName());
    Owned<TMeridDB_Table> list(connection->OpenDataSet(TablesList->GetSubSchemaName(), true));
    TSchemaDef* schema = db->Schema();
    for (int i = 0; i < schema->get_SubSchemaCount(); ++i) {
      TSubSchema* table = schema->get_SubSchema(i);
      if (table == TablesList || table->GetSubSchemaAccessLevel() < UserAccessLevel) continue;
      list->Append();
      // The dataset stores texts in the OEM code page.
      list->FieldByName(kTablesListName)->SetAsString(os::UpperCase1251(table->GetSubSchemaName()));
      list->FieldByName(kTablesListTitleField)
          ->SetAsString(os::UpperCase1251(table->GetSubSchemaTitle()));
      list->Post();
    }
  } catch (...) {
    DropTablesList();
    throw;
  }
}

void tDeskMenuFormHandler::hnd_OpenButton(TComEvent& event) {
  event.Handled = true;
  const int32_t kind = Table->FieldByName(kDmKind)->AsInteger();
  if (kind == dmkPlain || kind == dmkLabel) return;
  std::string value;
  if (!ChooseFile(kind, value)) return;
  if (Table->State() != dsEdit && Table->State() != dsInsert) Table->Edit();
  Table->FieldByName(kDmFile)->SetAsString(value);
}

bool tDeskMenuFormHandler::ChooseFile(int32_t Kind, std::string& Value) {
  TMeridDB_Connection* connection = Table->Connection();
  const std::string database = DeskMenuDatabaseFolder(connection);
  std::string options = kFileOptions;
  const std::string ext = DeskMenuKindExtension(Kind);
  if (!ext.empty())
    options = Format(kKindOptions, options.c_str(), ext.c_str(), ext.c_str(), ext.c_str());
  const std::string kindFolder = KindFolder(connection, Kind);
  std::string folder = kindFolder, offered;
  std::string current = Table->FieldByName(kDmFile)->AsString(), param;
  SplitDeskMenuPathNameParam(current, param);
  current = TrimSp(current);
  if (!current.empty()) {
    std::string file = DeskMenuPathName(database, current);
    if (!kindFolder.empty()) {
      file = AddBackSlash(kindFolder) + ExtractFileName(file);
    } else {
      folder = FolderOf(PathWithDrive(file));
    }
    if (SFileExistsE(file)) offered = ExtractFileName(file);
  }
  if (!folder.empty()) options = Format(kDirOption, options.c_str(), folder.c_str());
  TOpenSaveDialog dialog;
  SetupOpenSaveDialog(dialog, options);
  dialog.FileName = offered;
  if (!ExecuteOpenSaveDialog(dialog)) return false;
  const std::string chosenFolder = FolderOf(dialog.FileName);
  std::string templateName;
  if (Kind == dmkReportTemplate) {
    for (;;) {
      TOpenSaveDialog choice;
      SetupOpenSaveDialog(choice, Format(kTemplateOptions, chosenFolder.c_str()));
      if (!ExecuteOpenSaveDialog(choice)) throw EAbort();
      if (AnsiSameText(FolderOf(choice.FileName), chosenFolder)) {
        templateName = ExtractFileName(choice.FileName);
        break;
      }
      MessageBox(os::AnsiToOem(_STemplateInOtherFolder), kMbKindError | kMbOk);
    }
  }
  const std::string relative = RelativeFolder(chosenFolder, database);
  Value = (relative.empty() ? relative : AddBackSlash(relative)) + ExtractFileName(dialog.FileName);
  if (Kind == dmkReportTemplate)
    Value = Format("%s%s%s", Value.c_str(), " - ", templateName.c_str());
  return true;
}

void InstallDeskMenuForm(bool Install) {
  SetupAppEventHandler(kEvCreateRowCommandForm, ProcToEventHandler(&MakeCard), Install);
}
