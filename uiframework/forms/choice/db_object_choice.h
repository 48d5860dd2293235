// The chooser of a related record: a field that holds the key of another
// table's record is edited by its key (the value edit), by its meaning with
// a look-up list (the meaning edit), or from the choice window (the
// ellipsis); the magnifier opens the chosen record's card and the
// description tells what the key stands for.
#pragma once

#include <string>
#include <string_view>

#include "platform/classes/dataset.h"
#include "platform/widgets/forms.h"
#include "uiframework/input/row_command.h"

class TDBMeaningEdit;
class TEdit;
class TButton;
class TMDBEdit;
class TCustomConnection;
class TIdleClient;
class TRequestList;

enum TMeaningEditControlMode : uint8_t { mem_Auto, mem_No, mem_Yes };

class TDBObjectChoice;

// On the chooser, then on the application list: fill Description.
inline constexpr std::string_view kEvDBObjectChoiceGetDescription = "1I4AVSJHI";
inline constexpr std::string_view kEvAppDBObjectChoiceGetDescription = "27N385K12";
struct tEvent_DBObjectChoice_GetObjectDescription {
  TDBObjectChoice* Choice = nullptr;
  std::string Description;
};
// On the chooser, then on the application list (default: focus the
// chooser): the ellipsis was pressed; the handler that opens the choice
// window sets Result.
inline constexpr std::string_view kEvDBObjectChoiceEllipsis = "1UVP1Z1RA";
inline constexpr std::string_view kEvAppDBObjectChoiceEllipsis = "2KEHEC2AU";
struct TEvent_DBObjectChoice_Ellipsis {
  TDBObjectChoice* Choice = nullptr;
  bool Result = false;
};

inline constexpr char _SChoiceHintMeaning[] = "Начинайте вводить...";
inline constexpr char _SChoiceHintEllipsis[] = "Выбор записи из списка";
inline constexpr char _SChoiceHintMagnifier[] = "Показать выбранную запись";
// The hint of a chooser whose related table cannot be read (its name).
inline constexpr char _SChoiceTableNotPermitted[] = "Справочник %s: нет доступа";
inline constexpr char _SChoiceTableMissing[] = "Справочник %s отсутствует в базе данных";

class TDBObjectChoice : public TFrame {
  KALO_CLASS(TDBObjectChoice, TFrame)
 public:
  TDBObjectChoice() : TDBObjectChoice(nullptr) {}
  explicit TDBObjectChoice(TComponent* AOwner);
  ~TDBObjectChoice() override;

  TDataSource* DataSource() const { return link_->DataSource(); }
  void SetDataSource(TDataSource* Value) { link_->SetDataSource(Value); }
  const std::string& FieldName() const { return link_->FieldName(); }
  void SetFieldName(const std::string& Value) { link_->SetFieldName(Value); }
  TField* Field() const { return link_->Field(); }
  TFieldDataLink* DataLink() const { return link_.get(); }
  // The part that edits the key (the chooser itself when it has none):
  // hints about the field stand there, as a frame takes no focus.
  TControl* EditorControl() const;

  TMeaningEditControlMode MeaningEditMode = mem_Auto;
  bool HasValueEdit = true;
  bool HasDescription = true;
  bool HasEllipsis = true;
  std::string KeyName, TableName, MeaningFieldName, LayoutName;
  // Why the related table cannot be read here (the user may not view it, or
  // the database lacks it). Set, the chooser is only a read-only text of
  // the stored key with this as its hint: no look-up, no description, no
  // choice window and no card, which would all read the table.
  std::string UnreadableHint;
  bool Unreadable() const { return !UnreadableHint.empty(); }

  // Set when the key was chosen anew, so that the field's check runs even
  // where the key itself did not change; setting it wakes the description.
  bool Modified() const { return modified_; }
  void SetModified(bool Value);

  // Rebuilds the child controls for the settings and the related table's
  // description, then arranges them.
  void UpdateContent();
  void Arrange();
  void Clear();
  // Sends the ellipsis event pair.
  void EllipsisClick();
  // Focuses the chooser's edit and opens the chosen record's card.
  void MagnifierClick();
  // Opens the chosen record's card with Command: only with the right to
  // view the related table and the row command's access check passed.
  void Magnify(TRowCommand Command);
  // Sends the description event pair now (the refresher does so at idle).
  void RefreshDescription();

  TDBMeaningEdit* MeaningEdit() const { return meaningEdit_; }
  TMDBEdit* ValueEdit() const { return valueEdit_; }
  TButton* Ellipsis() const { return ellipsis_; }
  TButton* Magnifier() const { return magnifier_; }
  TEdit* Description() const { return description_; }
  TCustomConnection* Connection() const;
  // Named requests that restrict the related records the chooser offers and
  // accepts (the chooser owns the list, the list its requests).
  TRequestList* RequestList() const { return requests_; }
  // Answers CM_GETDATALINK with the chooser's data link.
  void WndProc(TMessage& Message) override;
  // Takes the named request out of the list without freeing it (its owner
  // is someone else).
  void ClearRequestRef(const std::string& Name);

 private:
  std::string FindMeaningField() const;
  // The only part of an unreadable chooser: the stored key, read-only.
  void ShowStoredKey();
  void FocusEditor();
  void hnd_Key(TComEvent& event);
  void hnd_DescriptionKey(TComEvent& event);
  void DataChange(TObject* Sender);
  // The frame makes the chooser's own link read-only; its meaning edit,
  // bound to the same field by a link of its own, follows it.
  void hnd_LinkReadOnlyChange(TComEvent& event);
  void LendReadOnly();
  void DoRefresh();
  void ButtonClick(TObject* Sender);

  Owned<TFieldDataLink> link_;
  TIdleClient* refresher_ = nullptr;  // owned
  TRequestList* requests_ = nullptr;  // owned
  TDBMeaningEdit* meaningEdit_ = nullptr;
  TMDBEdit* valueEdit_ = nullptr;
  TButton* ellipsis_ = nullptr;
  TButton* magnifier_ = nullptr;
  TEdit* description_ = nullptr;
  bool arranging_ = false;
  bool modified_ = false;
};
