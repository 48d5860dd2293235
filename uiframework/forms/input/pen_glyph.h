// The pen drawn at the right end of a meaning edit: it tells that the text
// can be typed and looked up. It stands there while the field may change
// and the user is not typing, when the edit has the focus or is empty;
// with the focus the text keeps clear of it.
#pragma once

class QLabel;
class QLineEdit;

inline constexpr char kPenGlyph[] = "im_Pen";

class TPenGlyph {
 public:
  // Over Edit (which owns the picture's widget).
  explicit TPenGlyph(QLineEdit* Edit);
  // Hidden while typing, until the focus changes.
  void SetTyping(bool Value) { typing_ = Value; }
  // Shows or hides the pen and sets the text's right margin for the state.
  void Update(bool CanModify, bool Focused);
  bool Shown() const;

 private:
  QLineEdit* edit_;
  QLabel* label_;
  bool typing_ = false;
};
