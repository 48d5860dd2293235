// The parameter-record designer: the window in which the user lists the
// parameters of a request (the fields of its parameter record), adds,
// changes and deletes them and gives each a default value, and the dialog
// of one field. The designer works on rows in a memory dataset and builds a
// new record from them when asked; the record it was opened on stays
// untouched.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "uiframework/requests/param_rows.h"

class TAction;
class TCheckBox;
class TComboBox;
class TCustomConnection;
class TDataSet;
class TDataSource;
class TDBGrid;
class TEdit;
class TForm;
class TInMemoryDataSet;
class TLabel;
class TSchemaDef;
class tIARecord;
class tMemRecord;

inline constexpr char kIntRecordDesignerLayout[] = "{BF19D409-DAA7-42B1-9F7C-52BCC1C0F1CB}";
inline constexpr char kFieldPropertyLayout[] = "{B8059D5E-A1CA-4530-970E-17A7D9599DBC}";

// Sent to the designer before a field is changed or deleted (data:
// tEvent_rdRecordChanging); a listener refuses by clearing Answer.
inline constexpr std::string_view kEvRecordChanging = "9ND9CZKD2";

enum tRecChangeAction : uint8_t { acFieldDel, acFieldEdit };

struct tEvent_rdRecordChanging {
  std::string OldName;
  std::string NewName;
  tMemRecord* Record = nullptr;  // one field built from the row as it will be
  tRecChangeAction Action = acFieldEdit;
  bool Answer = true;
};

// The dialog of one field.
class tIntFieldEditor : public TSBaseClass {
  KALO_CLASS(tIntFieldEditor, TSBaseClass)
 public:
  // Schema (may be nil) lists the templates.
  tIntFieldEditor(TSchemaDef* Schema, const std::string& Caption);
  ~tIntFieldEditor() override;

  void SetRow(const tParamRow& Row);
  // The row as the dialog holds it (the default stays as set).
  tParamRow Row() const;
  // Shows the dialog until it is cancelled (false) or confirmed with a
  // name, a type and a size; the errors "Не указано имя поля.", "Не указан
  // тип поля.", "Не указан размер поля." keep it open.
  bool ShowForm();
  // The type's size label and size; a template's type and size.
  void TypeChanged(TObject* Sender = nullptr);
  void TemplateChanged(TObject* Sender = nullptr);
  // Checks in the order above; false after showing the error.
  bool CheckInput();

  TForm* Form() const { return form_; }
  TEdit* NameEdit() const { return name_; }
  TComboBox* TemplateBox() const { return template_; }
  TComboBox* FieldType() const { return type_; }
  TEdit* Size() const { return size_; }
  TLabel* SizeLabel() const { return sizeLabel_; }

 private:
  void FormActivated(TObject* Sender);

  TSchemaDef* schema_;
  TForm* form_;
  TEdit* name_;
  TEdit* title_;
  TComboBox* template_;
  TComboBox* type_;
  TEdit* size_;
  TLabel* sizeLabel_;
  TCheckBox* required_;
  TCheckBox* autoSet_;
  TCheckBox* hidden_;
  TCheckBox* showKey_;
  std::string default_;
};

class tIntRecordDesigner : public TSBaseClass {
  KALO_CLASS(tIntRecordDesigner, TSBaseClass)
 public:
  // Rows from Record (none for nil); the Defaults action only with a
  // connection.
  tIntRecordDesigner(TCustomConnection* Connection, tIARecord* Record, const std::string& Caption,
                     TSchemaDef* Schema);
  ~tIntRecordDesigner() override;

  // Modal; true when closed with OK.
  bool ShowForm();
  // A new record of the rows (the caller owns it), nil when there are none.
  tMemRecord* BuildRecord();
  // The add dialog with presets: a type other than 0 fixes the type (and
  // the template list), a size info other than 0 of a code or record
  // identifier fixes the size, a template fixes the template. True when a
  // row was added.
  bool AddField(const std::string& Name, const std::string& Title, const std::string& Template,
                int Type, uint32_t SizeInfo);
  // The current row through the dialog; its deletion; its default.
  void ChangeField();
  void DeleteField();
  void EditDefault();
  // False after "Поле с именем %s уже существует" when a row has the name
  // (letter case aside).
  bool CheckUniqName(const std::string& Name);
  // The answer of kEvRecordChanging for the current row.
  bool CanChangeField(const std::string& NewName, const std::string& OldName,
                      tRecChangeAction Action);

  TForm* Form() const { return form_; }
  TDataSet* DataSet() const;
  TEdit* Description() const { return description_; }
  TAction* Action(const std::string& Name) const;

 private:
  tParamRow CurrentRow() const;
  void PutRow(const tParamRow& Row);
  void AppendRow(const tParamRow& Row);
  std::vector<tParamRow> Rows() const;
  void hnd_Add(TObject* Sender);
  void hnd_Del(TObject* Sender);
  void hnd_Change(TObject* Sender);
  void hnd_Defaults(TObject* Sender);
  void hnd_Button(TObject* Sender);
  void hnd_UpdateRowActions(TObject* Sender);
  void hnd_KeyPress(TComEvent& Event);

  TCustomConnection* connection_;
  TSchemaDef* schema_;
  TInMemoryDataSet* rows_;
  TForm* form_;
  TDataSource* source_;
  TDBGrid* grid_;
  TEdit* description_;
};

// A designer without connection over Record, its AddField with these
// presets, then its BuildRecord: a new record of the old fields (values
// carried as text) and, when the user confirmed, the new one last. Record
// is not freed.
tMemRecord* AddParam(TSchemaDef* Schema, tIARecord* Record, const std::string& Name,
                     const std::string& Title, const std::string& Template, int Type,
                     uint32_t SizeInfo);
// A parameter made on the schema field of that name (Record itself when the
// schema has none).
tIARecord* AddField(TSchemaDef* Schema, tIARecord* Record, const std::string& SchemaFieldName);
