// The standard controls: labels, edits and memos, buttons, check and radio
// boxes, combo and list boxes, group boxes and panels. Each keeps its text
// and items in its Qt widget.
#pragma once

#include <functional>
#include <memory>

#include "platform/classes/alignment.h"
#include "platform/classes/lists.h"
#include "platform/widgets/controls.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QAbstractButton;
class QComboBox;
class QListWidget;
class QGroupBox;
class QFrame;

// The lines of a widget (combo items, list items, memo lines) as TStrings:
// every change goes straight to the widget.
class TWidgetStrings : public TStrings {
  KALO_CLASS(TWidgetStrings, TStrings)
 public:
  struct Access {
    std::function<int()> count;
    std::function<std::string(int)> get;
    std::function<void(int, const std::string&)> insert;
    std::function<void(int)> remove;
    std::function<void()> clear;
  };
  explicit TWidgetStrings(Access access) : access_(std::move(access)) {}

  int Count() const override { return access_.count(); }
  std::string Get(int Index) const override;
  void Insert(int Index, const std::string& S) override;
  void Delete(int Index) override;
  void Clear() override { access_.clear(); }

 private:
  void CheckIndex(int Index, int Limit) const;
  Access access_;
};

class TLabel : public TControl {
  KALO_CLASS(TLabel, TControl)
 public:
  TLabel() : TLabel(nullptr) {}
  explicit TLabel(TComponent* AOwner);
  bool WordWrap() const;
  void SetWordWrap(bool Value);
  // The control that the caption's accelerator ("&" before a letter)
  // focuses; nil shows the "&" marks as nothing. Its widget must outlive
  // the label or be unset first (Qt drops a buddy that dies).
  void SetFocusControl(TWinControl* Value);
  // The size of the text: on one line, or wrapped at WrapWidth when the
  // label wraps (then WrapWidth is the width).
  TSize TextExtent(int32_t WrapWidth) const;

 protected:
  void CaptionChanged() override;

 private:
  QLabel* label_;
  bool hasFocusControl_ = false;
};

class TCustomEdit : public TWinControl {
  KALO_CLASS(TCustomEdit, TWinControl)
 public:
  // Leaving the edit puts the caret at the start with nothing selected.
  TCustomEdit(TComponent* AOwner, QWidget* Widget);

  std::string Text() const { return Caption(); }
  void SetText(const std::string& Value) { SetCaption(Value); }
  virtual int32_t SelStart() const = 0;
  virtual void SetSelStart(int32_t Value) = 0;
  virtual int32_t SelLength() const = 0;
  virtual void SetSelLength(int32_t Value) = 0;
  virtual bool ReadOnly() const = 0;
  virtual void SetReadOnly(bool Value) = 0;

  TNotifyEvent OnChange() const { return onChange_; }
  void SetOnChange(TNotifyEvent Value) { onChange_ = Value; }

  void hnd_Exit(TComEvent& event);

 protected:
  void Change();

 private:
  TNotifyEvent onChange_;
};

class TEdit : public TCustomEdit {
  KALO_CLASS(TEdit, TCustomEdit)
 public:
  TEdit() : TEdit(nullptr) {}
  explicit TEdit(TComponent* AOwner);

  std::string Caption() const override;
  int32_t SelStart() const override;
  void SetSelStart(int32_t Value) override;
  int32_t SelLength() const override;
  void SetSelLength(int32_t Value) override;
  bool ReadOnly() const override;
  void SetReadOnly(bool Value) override;
  int32_t MaxLength() const;
  void SetMaxLength(int32_t Value);
  // Where the text stands in the box.
  TAlignment Alignment() const;
  void SetAlignment(TAlignment Value);
  // The character shown in place of each typed one (#0: the text itself);
  // Qt shows its own mask character for any other value.
  char PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char Value);
  // Makes the box as high as one line of its font needs.
  void AdjustHeight();

 protected:
  void CaptionChanged() override;

 private:
  QLineEdit* edit_;
  char passwordChar_ = 0;
};

class TCustomMemo : public TCustomEdit {
  KALO_CLASS(TCustomMemo, TCustomEdit)
 public:
  explicit TCustomMemo(TComponent* AOwner);
  ~TCustomMemo() override;

  std::string Caption() const override;
  int32_t SelStart() const override;
  void SetSelStart(int32_t Value) override;
  int32_t SelLength() const override;
  void SetSelLength(int32_t Value) override;
  bool ReadOnly() const override;
  void SetReadOnly(bool Value) override;
  TStrings* Lines() const { return lines_; }
  void SetLines(TStrings* Value) { lines_->Assign(Value); }
  // The most characters the memo holds (0: no limit); typing or pasting
  // past it is cut back at the end.
  int32_t MaxLength() const { return maxLength_; }
  void SetMaxLength(int32_t Value);
  // A memo keeps the wheel and Page Up/Down to itself.
  bool HasVertScroll() const override { return true; }

 protected:
  void CaptionChanged() override;

 private:
  QPlainTextEdit* memo_;
  TWidgetStrings* lines_;
  int32_t maxLength_ = 0;
};

class TMemo : public TCustomMemo {
  KALO_CLASS(TMemo, TCustomMemo)
 public:
  TMemo() : TMemo(nullptr) {}
  explicit TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
};

// The base of buttons, check boxes and radio buttons: a Qt button that
// reports its clicks by itself.
class TButtonControl : public TWinControl {
  KALO_CLASS(TButtonControl, TWinControl)
 public:
  TButtonControl(TComponent* AOwner, QAbstractButton* Button);
  // A change raises the click, as the user's would (a radio button's only
  // when it is switched on).
  bool Checked() const;
  void SetChecked(bool Value);

 protected:
  void CaptionChanged() override;
  bool ClickOnMouseUp() const override { return false; }
  QAbstractButton* Button() const { return button_; }

 private:
  QAbstractButton* button_;
};

class TButton : public TButtonControl {
  KALO_CLASS(TButton, TButtonControl)
 public:
  TButton() : TButton(nullptr) {}
  explicit TButton(TComponent* AOwner);
  // The answer a click gives the button's form when it is shown modally.
  int32_t ModalResult() const { return modalResult_; }
  void SetModalResult(int32_t Value) { modalResult_ = Value; }
  // Enter on the form clicks its default button, Escape its cancel button
  // (TCustomForm::DialogKey).
  bool Default() const;
  void SetDefault(bool Value);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool Value) { cancel_ = Value; }
  // The click and then the modal answer.
  void Click() override;

 private:
  int32_t modalResult_ = 0;
  bool cancel_ = false;
};

class TCheckBox : public TButtonControl {
  KALO_CLASS(TCheckBox, TButtonControl)
 public:
  TCheckBox() : TCheckBox(nullptr) {}
  explicit TCheckBox(TComponent* AOwner);
};

class TRadioButton : public TButtonControl {
  KALO_CLASS(TRadioButton, TButtonControl)
 public:
  TRadioButton() : TRadioButton(nullptr) {}
  explicit TRadioButton(TComponent* AOwner);
};

// Combo and list boxes: a list of items in the widget and the chosen one.
class TCustomListControl : public TWinControl {
  KALO_CLASS(TCustomListControl, TWinControl)
 public:
  TCustomListControl(TComponent* AOwner, QWidget* Widget, TWidgetStrings::Access Items);
  ~TCustomListControl() override;

  TStrings* Items() const { return items_; }
  void SetItems(TStrings* Value) { items_->Assign(Value); }
  // -1 when none is chosen.
  virtual int32_t ItemIndex() const = 0;
  virtual void SetItemIndex(int32_t Value) = 0;

 private:
  TWidgetStrings* items_;
};

class TComboBox : public TCustomListControl {
  KALO_CLASS(TComboBox, TCustomListControl)
 public:
  TComboBox() : TComboBox(nullptr) {}
  explicit TComboBox(TComponent* AOwner);

  int32_t ItemIndex() const override;
  void SetItemIndex(int32_t Value) override;
  std::string Text() const { return Caption(); }
  void SetText(const std::string& Value) { SetCaption(Value); }
  std::string Caption() const override;
  TNotifyEvent OnChange() const { return onChange_; }
  void SetOnChange(TNotifyEvent Value) { onChange_ = Value; }

 protected:
  void CaptionChanged() override;

 private:
  TComboBox(TComponent* AOwner, QComboBox* Combo);
  QComboBox* combo_;
  TNotifyEvent onChange_;
};

class TListBox : public TCustomListControl {
  KALO_CLASS(TListBox, TCustomListControl)
 public:
  TListBox() : TListBox(nullptr) {}
  explicit TListBox(TComponent* AOwner);

  int32_t ItemIndex() const override;
  void SetItemIndex(int32_t Value) override;

 protected:
  // A click is the choice of an item, not any release of the mouse.
  bool ClickOnMouseUp() const override { return false; }

 private:
  TListBox(TComponent* AOwner, QListWidget* List);
  QListWidget* list_;
};

class TGroupBox : public TWinControl {
  KALO_CLASS(TGroupBox, TWinControl)
 public:
  TGroupBox() : TGroupBox(nullptr) {}
  explicit TGroupBox(TComponent* AOwner);
  // The caption drawn in Font instead of the box's font; nil goes back to
  // the box's font.
  void SetTitleFont(const TFont* Font);

 protected:
  void CaptionChanged() override;
  // Aligned children stand inside the frame, below the title.
  QRect AlignArea() const override;
};

enum TPanelBevel : uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
KALO_ENUM_TYPE(TPanelBevel, "TPanelBevel", {"bvNone", "bvLowered", "bvRaised", "bvSpace"})

class TPanel : public TWinControl {
  KALO_CLASS(TPanel, TWinControl)
 public:
  TPanel() : TPanel(nullptr) {}
  explicit TPanel(TComponent* AOwner);
  bool WidgetEvent(QEvent* Event) override;
  // The outer edge: none, sunken or raised (bvSpace draws none).
  TPanelBevel BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TPanelBevel Value);
  // A single border draws a one-pixel line round the panel in place of its
  // bevel; the border width is a gap of that many pixels inside the line (the
  // widget's contents margins). Both take room from the inside, which is
  // what the client size and the aligned children get.
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle Value);
  int32_t BorderWidth() const { return borderWidth_; }
  // A negative width is taken as 0.
  void SetBorderWidth(int32_t Value);
  int32_t ClientWidth() const override;
  void SetClientWidth(int32_t Value) override;
  int32_t ClientHeight() const override;
  void SetClientHeight(int32_t Value) override;

 protected:
  void CaptionChanged() override;
  QRect AlignArea() const override;

 private:
  // The room the border takes on each side.
  int32_t BorderInset() const;
  void ApplyFrame();
  QLabel* text_;
  TPanelBevel bevelOuter_ = bvRaised;
  TFormBorderStyle borderStyle_ = bsNone;
  int32_t borderWidth_ = 0;
};

// A bar between aligned controls. Its smallest size follows the scaling of
// its parent: it rescales with the parent's font when it changes parents and
// with every rescaling of the parent.
class TSplitter : public TControl {
  KALO_CLASS(TSplitter, TControl)
 public:
  TSplitter() : TSplitter(nullptr) {}
  explicit TSplitter(TComponent* AOwner);
  ~TSplitter() override;
  int32_t MinSize() const { return minSize_; }
  void SetMinSize(int32_t Value) { minSize_ = Value; }

  void hnd_ParentChange(TComEvent& event);
  void hnd_ParentScale(TComEvent& event);

 private:
  int32_t minSize_ = 30;
};
