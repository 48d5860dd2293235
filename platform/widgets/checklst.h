// List and combo boxes with more in each item: check boxes (TCheckListBox),
// colours (TColorBox) and pictures (TComboBoxEx).
#pragma once

#include "platform/widgets/stdctrls.h"

class TImageList;

class TCheckListBox : public TListBox {
  KALO_CLASS(TCheckListBox, TListBox)
 public:
  TCheckListBox() : TCheckListBox(nullptr) {}
  explicit TCheckListBox(TComponent* AOwner);

  // Raises EListError for an index out of the list.
  bool Checked(int Index) const;
  void SetChecked(int Index, bool Value);
  // The user switched a check box.
  TNotifyEvent OnClickCheck() const { return onClickCheck_; }
  void SetOnClickCheck(TNotifyEvent Value) { onClickCheck_ = Value; }

 private:
  TNotifyEvent onClickCheck_;
  bool setting_ = false;
};

// The standard colours by name; Selected is the chosen one.
class TColorBox : public TComboBox {
  KALO_CLASS(TColorBox, TComboBox)
 public:
  TColorBox() : TColorBox(nullptr) {}
  explicit TColorBox(TComponent* AOwner);
  // clBlack when none is chosen; a colour not in the list is added.
  TColor Selected() const;
  void SetSelected(TColor Value);
};

// A combo box whose items show the pictures of Images (the item's index).
class TComboBoxEx : public TComboBox {
  KALO_CLASS(TComboBoxEx, TComboBox)
 public:
  TComboBoxEx() : TComboBoxEx(nullptr) {}
  explicit TComboBoxEx(TComponent* AOwner);
  ~TComboBoxEx() override;
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* Value);
  void ImagesChanged(TObject* Sender);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TImageList* images_ = nullptr;
};
