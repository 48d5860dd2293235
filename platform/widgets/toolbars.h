// Tool bars and their buttons. A tool bar puts its buttons in a row in the
// order they joined, each ButtonWidth wide (separators narrower), with the
// pictures of its image list; a button is clicked like any control.
#pragma once

#include "platform/widgets/controls.h"

class QToolButton;
class TImageList;
class TPopupMenu;
class TToolBar;

enum TToolButtonStyle : uint8_t { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };
KALO_ENUM_TYPE(TToolButtonStyle, "TToolButtonStyle",
               {"tbsButton", "tbsCheck", "tbsDropDown", "tbsSeparator", "tbsDivider"})

class TToolButton : public TControl {
  KALO_CLASS(TToolButton, TControl)
 public:
  TToolButton() : TToolButton(nullptr) {}
  explicit TToolButton(TComponent* AOwner);

  TToolButtonStyle Style() const { return style_; }
  void SetStyle(TToolButtonStyle Value);
  // The picture of the tool bar's image list; -1: none.
  int32_t ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int32_t Value);
  // Pressed in (a check button; Grouped ones switch each other off).
  bool Down() const;
  void SetDown(bool Value);
  bool Grouped() const { return grouped_; }
  void SetGrouped(bool Value) { grouped_ = Value; }
  // Shown by the button's arrow (tbsDropDown).
  TPopupMenu* DropdownMenu() const { return dropdownMenu_; }
  void SetDropdownMenu(TPopupMenu* Value);
  TToolBar* ToolBar() const;

  // The click, after a check button switched.
  void Click() override;
  // The tool bar's pictures or captions changed.
  void Refresh();

 protected:
  void CaptionChanged() override { Refresh(); }
  bool ClickOnMouseUp() const override { return false; }
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  QToolButton* button_;
  TToolButtonStyle style_ = tbsButton;
  int32_t imageIndex_ = -1;
  bool grouped_ = false;
  TPopupMenu* dropdownMenu_ = nullptr;
};

class TToolBar : public TWinControl {
  KALO_CLASS(TToolBar, TWinControl)
 public:
  TToolBar() : TToolBar(nullptr) {}
  explicit TToolBar(TComponent* AOwner);
  ~TToolBar() override;

  int ButtonCount() const;
  TToolButton* Buttons(int Index) const;
  int32_t ButtonWidth() const { return buttonWidth_; }
  void SetButtonWidth(int32_t Value);
  int32_t ButtonHeight() const { return buttonHeight_; }
  void SetButtonHeight(int32_t Value);
  bool ShowCaptions() const { return showCaptions_; }
  void SetShowCaptions(bool Value);
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* Value);
  // Places the buttons in a row again.
  void ArrangeButtons();
  void ImagesChanged(TObject* Sender);
  // A stream's stored places give way to the row.
  void Loaded() override;

 protected:
  void ChildAdded(TControl* Child) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  int32_t buttonWidth_ = 23, buttonHeight_ = 22;
  bool showCaptions_ = false;
  TImageList* images_ = nullptr;
};
