// The plain-text editor of the system's texts: line numbers in a gutter,
// go to a line, and the text's code page kept at the border. The text is
// edited as Unicode; it is read from and written in its code page, 1251
// (ANSI) or 866 (OEM). A character that the code page cannot hold is
// refused when typed or pasted, and writing never changes one silently.
#pragma once

#include <string>
#include <vector>

#include "platform/widgets/controls.h"

class QPlainTextEdit;
class TStream;

class TSyntaxMemo : public TWinControl {
  KALO_CLASS(TSyntaxMemo, TWinControl)
 public:
  TSyntaxMemo() : TSyntaxMemo(nullptr) {}
  explicit TSyntaxMemo(TComponent* AOwner);

  QPlainTextEdit* Edit() const;
  // The code page: OEM (866) at first.
  bool Oem() const { return oem_; }
  void SetOem(bool Value) { oem_ = Value; }
  bool ReadOnly() const;
  void SetReadOnly(bool Value);
  bool Modified() const;
  void SetModified(bool Value);

  // The bytes in the memo's code page; raise EConvertError for a character
  // it cannot hold (naming its place) and leave the memo as it was.
  std::string TextBytes() const;
  void SetTextBytes(const std::string& Bytes);
  // Raise the file's error (the memo unchanged) when it cannot be read or
  // written.
  void LoadFromFile(const std::string& FileName);
  void LoadFromStream(TStream* Stream);
  void SaveToFile(const std::string& FileName);
  // The lines, each in the OEM code page (what the print preview reads).
  std::vector<std::string> OemLines() const;
  // The caret to column 0 of the line (from 0), shown.
  void GotoLine(int Line);
  int LineCount() const;

  bool WidgetEvent(QEvent* Event) override;
  bool HasVertScroll() const override { return true; }

 private:
  // Whether the memo's code page holds every character of Text.
  bool Holds(const QString& Text) const;
  bool oem_ = true;
};
