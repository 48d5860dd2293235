// The record card of DESKMENU: built from its own frame, it offers the
// database's tables for "Таблица" (a temporary table of their names and
// titles, made per card) and answers the open button of the file field
// with a file dialog set up for the item's kind, starting in the kind's
// folder (CHAP_REF."Каталог"), and stores the chosen file relative to the
// database folder. A report with an output template (kind 8) asks for the
// template too, which must lie in the report's folder; the field then holds
// "<report> - <template>".
#pragma once

#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"

class TForm;
class TMeridDB_Table;
class TDBEditFrame;
class TSubSchema;

inline constexpr char kDeskMenuCardFrame[] = "{A72327AF-7F96-4499-A640-C4C3879F9E08}";
// The kinds of items and their default folders.
inline constexpr char kDeskMenuKindsTable[] = "CHAP_REF";
inline constexpr char kKindFolderField[] = "Каталог";
// The temporary table of the database's tables.
inline constexpr char kTablesListTitle[] = "Выберите таблицу";
inline constexpr char kTablesListName[] = "$name";
inline constexpr char kTablesListTitleField[] = "$title";
// The open button of a file-name input was pressed (sent to its control;
// a handler that answers sets Handled, and the control's own dialog stays
// shut).
inline constexpr std::string_view kEvFileInputOpenButton = "HSHSRSWCT";

inline constexpr char _STemplateInOtherFolder[] =
    "Файлы отчета и шаблона отчета должны быть в одном каталоге";

// Binds a DESKMENU card; dies with it and then drops its temporary table.
class tDeskMenuFormHandler : public TSBaseClass {
  KALO_CLASS(tDeskMenuFormHandler, TSBaseClass)
 public:
  // Makes and fills the temporary table of tables (the engine refusing it
  // raises EKSException with the table's name; the table is dropped again
  // when filling fails) and takes over the file field's open button.
  explicit tDeskMenuFormHandler(TForm* Card);
  ~tDeskMenuFormHandler() override;

  TSubSchema* TablesList = nullptr;
  TDBEditFrame* KindFrame = nullptr;
  TMeridDB_Table* Table = nullptr;

 private:
  void FillTablesList();
  // Drops the temporary table with its files; a failure is logged.
  void DropTablesList();
  void hnd_OpenButton(TComEvent& event);
  // The chosen file (and for kind 8 its template) as the field stores it;
  // false when the user cancelled the file dialog.
  bool ChooseFile(int32_t Kind, std::string& Value);

  TForm* card_;
  TObject* fileControl_ = nullptr;
};

// Installs (true) or removes the handler that makes the cards of DESKMENU.
void InstallDeskMenuForm(bool Install);
