// Edits with more rules: the rich-text edit (its text as plain lines here)
// and the edit with an input mask.
#pragma once

#include <QString>

#include "platform/widgets/stdctrls.h"

// A memo that stored forms name as rich text; it shows the plain text and
// keeps the wheel and Page Up/Down to itself, as memos do.
class TRichEdit : public TCustomMemo {
  KALO_CLASS(TRichEdit, TCustomMemo)
 public:
  TRichEdit() : TRichEdit(nullptr) {}
  explicit TRichEdit(TComponent* AOwner) : TCustomMemo(AOwner) {}
  bool PlainText() const { return plainText_; }
  void SetPlainText(bool Value) { plainText_ = Value; }

 private:
  bool plainText_ = false;
};

// An edit that takes only what its mask allows. The mask is written as
// stored forms have it: "mask;keep literals;blank", where 0 is a digit, 9 an
// optional digit, # an optional digit or sign, L and l a letter, A and a a
// letter or digit, C and c any character (capitals required), > and <
// switch to upper and lower case, <> off again, \ takes the next character
// as it is, and every other character stands for itself.
class TMaskEdit : public TEdit {
  KALO_CLASS(TMaskEdit, TEdit)
 public:
  TMaskEdit() : TMaskEdit(nullptr) {}
  explicit TMaskEdit(TComponent* AOwner) : TEdit(AOwner) {}
  std::string EditMask() const { return editMask_; }
  void SetEditMask(const std::string& Value);

 private:
  std::string editMask_;
};

// The mask above as Qt's input mask.
QString QtInputMask(const std::string& EditMask);
