// More data-aware controls beside those of dbctrls.h: the memo of a text
// field, a combo box that shows display texts and writes stored values,
// and a date edit with a drop-down calendar. Each answers CM_GETDATALINK
// with its field data link, takes the focus when its field is focused, and
// never puts a dataset into edit while its link is read-only.
#pragma once

#include <string>

#include "platform/classes/dataset.h"
#include "platform/widgets/stdctrls.h"

class QDateEdit;
class QKeyEvent;

// The field data link of one of these controls, with the accessors they
// share. The link calls Show when the data or the dataset's state changes
// and Write when the record takes the control's value; focusing the field
// focuses the control.
class TFieldLinkOwner {
 public:
  TDataSource* DataSource() const { return link_->DataSource(); }
  std::string DataField() const { return link_->FieldName(); }
  void SetDataField(const std::string& Value) { link_->SetFieldName(Value); }
  TField* Field() const { return link_->Field(); }
  TFieldDataLink* DataLink() const { return link_.get(); }

 protected:
  TFieldLinkOwner(TWinControl* Control, TNotifyEvent Show, TNotifyEvent Write);
  ~TFieldLinkOwner() = default;
  // Answers CM_GETDATALINK; false for any other message.
  bool AnswerDataLink(TMessage& Message) const;

  Owned<TFieldDataLink> link_ = MakeOwned<TFieldDataLink>();
};

// Shows the field's text; typing puts the dataset into edit and leaving
// writes the text into the field.
class TDBMemo : public TMemo, public TFieldLinkOwner {
  KALO_CLASS(TDBMemo, TMemo)
 public:
  TDBMemo() : TDBMemo(nullptr) {}
  explicit TDBMemo(TComponent* AOwner);

  void SetDataSource(TDataSource* Value);
  bool ReadOnly() const override { return link_->ReadOnly(); }
  void SetReadOnly(bool Value) override;

  bool WidgetEvent(QEvent* Event) override;
  void WndProc(TMessage& Message) override;

 private:
  void DataChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  void UserEdited();
  void ShowField();

  bool showing_ = false;
  bool enteringEdit_ = false;  // the first change puts the dataset into edit
  std::string shownText_;      // the text as last shown or typed
};

// A fixed list: Items are what the user sees, Values what the field
// stores (item i stands for value i; without values the item text itself
// is stored). Choosing an item writes the record at once; a field whose
// value is no listed one shows no item.
class TDBComboBox : public TComboBox, public TFieldLinkOwner {
  KALO_CLASS(TDBComboBox, TComboBox)
 public:
  TDBComboBox() : TDBComboBox(nullptr) {}
  explicit TDBComboBox(TComponent* AOwner);

  void SetDataSource(TDataSource* Value);
  TStrings* Values() const { return values_.get(); }
  // Shows the field's value again under the new list.
  void SetValues(TStrings* Value);

  void WndProc(TMessage& Message) override;
  // The item's value of an item index (its text without values).
  std::string ValueOf(int32_t Index) const;

 private:
  void DataChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  void UserChose(int Index);

  Owned<TStringList> values_;
  bool showing_ = false;
};

// A date with a drop-down calendar; a null field shows an empty box.
// Display formats are Qt's ("dd/MM/yyyy"). Choosing or typing a date puts
// the dataset into edit; leaving writes the date into the field. Typed
// digits fill the day, month and year positions in order from the cursor
// (from the day in an empty box); the date is set once every position is
// typed and the day exists.
class TDBDateEdit : public TWinControl, public TFieldLinkOwner {
  KALO_CLASS(TDBDateEdit, TWinControl)
 public:
  TDBDateEdit() : TDBDateEdit(nullptr) {}
  explicit TDBDateEdit(TComponent* AOwner);

  void SetDataSource(TDataSource* Value);
  std::string DisplayFormat() const;
  void SetDisplayFormat(const std::string& Value);
  // The shown text ("" for a null date).
  std::string Text() const;
  // Whether the drop-down button may be used (a read-only box keeps it
  // shut).
  bool ButtonEnabled() const { return buttonEnabled_; }
  void SetButtonEnabled(bool Value);
  // Opens the calendar under the box (nothing while the button is off).
  void DropDown();
  bool CalendarShown() const;
  QDateEdit* QtDateEdit() const { return edit_; }

  bool WidgetEvent(QEvent* Event) override;
  void WndProc(TMessage& Message) override;

 private:
  void DataChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  void UserEdited();
  void ShowField();
  // A typed digit or separator, taken as a masked date edit takes it;
  // false for keys left to the box.
  bool TypeKey(const QKeyEvent& Key);

  QDateEdit* edit_;
  bool showing_ = false;
  bool buttonEnabled_ = true;
};
