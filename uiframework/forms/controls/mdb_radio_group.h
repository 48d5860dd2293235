// The framework's data-aware Yes/No pair: two radio buttons ("Да", "Нет")
// that show a Boolean field and write a click into the record at once.
#pragma once

#include <cstdint>
#include <string>

#include "core/bus/bus.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"

enum TMDBRadioGroupLayout : uint8_t { mdbrglHorizontal, mdbrglVertical };
KALO_ENUM_TYPE(TMDBRadioGroupLayout, "TMDBRadioGroupLayout", {"mdbrglHorizontal", "mdbrglVertical"})
// Which button comes first.
enum TMDBRadioGroupOrder : uint8_t { mdbrgoTrueFalse, mdbrgoFalseTrue };
KALO_ENUM_TYPE(TMDBRadioGroupOrder, "TMDBRadioGroupOrder", {"mdbrgoTrueFalse", "mdbrgoFalseTrue"})

class TMDBRadioGroup : public TFrame {
  KALO_CLASS(TMDBRadioGroup, TFrame)
 public:
  TMDBRadioGroup() : TMDBRadioGroup(nullptr) {}
  explicit TMDBRadioGroup(TComponent* AOwner);
  ~TMDBRadioGroup() override;

  TDataSource* DataSource() const { return link_->DataSource(); }
  void SetDataSource(TDataSource* Value);
  std::string DataField() const { return link_->FieldName(); }
  void SetDataField(const std::string& Value);
  TField* Field() const { return link_->Field(); }
  TFieldDataLink* DataLink() const { return link_.get(); }

  // Checks the button of Value; when the focus is on one of the two
  // buttons, it moves to the checked one.
  void SetValue(bool Value);
  // Whether the "true" button is checked.
  bool GetValue() const;
  void SetBooleanCaption(bool Which, const std::string& Text);
  std::string GetBooleanCaption(bool Which) const;
  TMDBRadioGroupLayout Layout() const { return layout_; }
  void SetLayout(TMDBRadioGroupLayout Value);
  TMDBRadioGroupOrder Order() const { return order_; }
  void SetOrder(TMDBRadioGroupOrder Value);
  // The width both captions need side by side.
  int32_t GetDefaultControlWidth();
  // Full: the buttons' places and the group's size from the captions,
  // layout and order; otherwise only the first button's width (horizontal).
  void ReArrange(bool Full);
  TRadioButton* Button(bool Which) const { return Which ? trueButton_ : falseButton_; }

  // Answers CM_GETDATALINK with the field data link.
  void WndProc(TMessage& Message) override;
  void DataChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  void ButtonClick(TObject* Sender);
  // Leaving the group writes the record; a refused value is shown again.
  void hnd_ButtonExit(TComEvent& event);

 protected:
  void BoundsChanged() override;

 private:
  bool FieldValue() const;
  TRadioButton* First() const;
  TRadioButton* Second() const;
  int32_t FirstWidth();

  Owned<TFieldDataLink> link_;
  TRadioButton* trueButton_;
  TRadioButton* falseButton_;
  bool settingValue_ = false;
  bool editing_ = false;
  TMDBRadioGroupLayout layout_ = mdbrglHorizontal;
  TMDBRadioGroupOrder order_ = mdbrgoTrueFalse;
  bool rearranging_ = false;
};
