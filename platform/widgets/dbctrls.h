// Data-aware controls: the edit and the check box that show and change one
// field of the current record through a field data link, and the navigator
// that moves through a dataset and changes it.
#pragma once

#include <array>
#include <string>

#include "platform/classes/dataset.h"
#include "platform/widgets/stdctrls.h"

class QToolButton;

// A field's FocusControl reaches a data-aware control through its link:
// bind it as TFocusControlEvent::FromFunction<&FocusLinkedControl>(the
// control as TWinControl*). Whether the control took the focus.
bool FocusLinkedControl(void* Control, TObject* Sender);

// Shows the field's text (its display text while the dataset browses);
// typing puts the dataset into edit, leaving writes the value, Esc brings
// the field's value back. A field or dataset that cannot change keeps the
// edit read-only.
class TDBEdit : public TEdit {
  KALO_CLASS(TDBEdit, TEdit)
 public:
  TDBEdit() : TDBEdit(nullptr) {}
  explicit TDBEdit(TComponent* AOwner);

  TDataSource* DataSource() const { return link_->DataSource(); }
  void SetDataSource(TDataSource* Value);
  std::string DataField() const { return link_->FieldName(); }
  void SetDataField(const std::string& Value) { link_->SetFieldName(Value); }
  TField* Field() const { return link_->Field(); }
  TFieldDataLink* DataLink() const { return link_.get(); }
  // The link's: a read-only edit never puts the dataset into edit.
  bool ReadOnly() const override { return link_->ReadOnly(); }
  void SetReadOnly(bool Value) override;

  bool WidgetEvent(QEvent* Event) override;
  // Answers CM_GETDATALINK with the field data link.
  void WndProc(TMessage& Message) override;

  void DataChange(TObject* Sender);
  void EditingChange(TObject* Sender);
  void UpdateData(TObject* Sender);

 protected:
  // Before a changed text is written into the field on leaving the edit:
  // descendants put the typed text into the field's form here.
  virtual void ValidateEdit() {}
  // Shows the field's text (its display text while the dataset browses).
  void ShowField();

 private:
  // The user typed: the dataset edits, or the text goes back.
  void UserEdited();

  Owned<TFieldDataLink> link_;
  bool showing_ = false;
};

// Checked when the field's value is true (or its text is ValueChecked).
class TDBCheckBox : public TCheckBox {
  KALO_CLASS(TDBCheckBox, TCheckBox)
 public:
  TDBCheckBox() : TDBCheckBox(nullptr) {}
  explicit TDBCheckBox(TComponent* AOwner);

  TDataSource* DataSource() const { return link_->DataSource(); }
  void SetDataSource(TDataSource* Value);
  std::string DataField() const { return link_->FieldName(); }
  void SetDataField(const std::string& Value) { link_->SetFieldName(Value); }
  TField* Field() const { return link_->Field(); }
  // The texts of a non-Boolean field for checked and unchecked.
  std::string ValueChecked() const { return valueChecked_; }
  void SetValueChecked(const std::string& Value) { valueChecked_ = Value; }
  std::string ValueUnchecked() const { return valueUnchecked_; }
  void SetValueUnchecked(const std::string& Value) { valueUnchecked_ = Value; }

  // The user's click: the dataset edits and the field takes the value.
  void Click() override;
  // Answers CM_GETDATALINK with the field data link.
  void WndProc(TMessage& Message) override;
  void DataChange(TObject* Sender);
  void UpdateData(TObject* Sender);

 protected:
  // Whether the field's value shows as a check mark (a null never does).
  virtual bool FieldChecked() const;
  // Writes the check mark's state into the field.
  virtual void WriteChecked(TField* Field, bool Checked);

 private:
  Owned<TFieldDataLink> link_;
  std::string valueChecked_ = "True", valueUnchecked_ = "False";
  bool showing_ = false;
};

enum TNavigateBtn : uint8_t {
  nbFirst,
  nbPrior,
  nbNext,
  nbLast,
  nbInsert,
  nbDelete,
  nbEdit,
  nbPost,
  nbCancel,
  nbRefresh
};
inline constexpr int kNavigateButtons = 10;
using TNavButtonSet = uint16_t;  // bit i: button i
extern const TTypeInfo kNavButtonSetType;
using TNavClickEvent = Delegate<void(TObject* Sender, TNavigateBtn Button)>;

class TDBNavigator;

class TNavDataLink : public TDataLink {
  KALO_CLASS(TNavDataLink, TDataLink)
 public:
  explicit TNavDataLink(TDBNavigator* Navigator) : navigator_(Navigator) {}

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void EditingChanged() override;

 private:
  TDBNavigator* navigator_;
};

// A row of buttons, each enabled only while it can act on the dataset.
class TDBNavigator : public TWinControl {
  KALO_CLASS(TDBNavigator, TWinControl)
 public:
  TDBNavigator() : TDBNavigator(nullptr) {}
  explicit TDBNavigator(TComponent* AOwner);
  ~TDBNavigator() override;

  TDataSource* DataSource() const { return link_->DataSource(); }
  void SetDataSource(TDataSource* Value);
  TNavButtonSet VisibleButtons() const { return visible_; }
  void SetVisibleButtons(TNavButtonSet Value);
  // Asks "Удалить запись?" before a deletion.
  bool ConfirmDelete() const { return confirmDelete_; }
  void SetConfirmDelete(bool Value) { confirmDelete_ = Value; }
  TNavClickEvent BeforeAction() const { return beforeAction_; }
  void SetBeforeAction(TNavClickEvent Value) { beforeAction_ = Value; }
  TNavClickEvent OnClick() const { return onClick_; }
  void SetOnClick(TNavClickEvent Value) { onClick_ = Value; }

  // As the user's press of the button: BeforeAction, the dataset's work,
  // OnClick. Nothing for a disabled button.
  void BtnClick(TNavigateBtn Button);
  bool ButtonEnabled(TNavigateBtn Button) const;
  QToolButton* QtButton(TNavigateBtn Button) const { return buttons_[Button]; }
  // The buttons' state from the dataset's.
  void UpdateButtons();

 protected:
  void BoundsChanged() override;

 private:
  void ArrangeButtons();

  Owned<TNavDataLink> link_;
  std::array<QToolButton*, kNavigateButtons> buttons_{};
  TNavButtonSet visible_ = (1u << kNavigateButtons) - 1;
  bool confirmDelete_ = true;
  TNavClickEvent beforeAction_;
  TNavClickEvent onClick_;
};
