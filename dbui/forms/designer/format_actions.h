// The formatting commands of the report designer's window: position and
// size of objects against each other and their band, the text format of
// cells (alignment, font, rotation) and their frames and colours, the rules
// by which the buttons show the selection's state, and the toolbar's
// font-name, font-size, frame width, style and colour controls. Every
// command works on the window's selection and repaints the surface, also
// when it fails.
#pragma once

#include <string>

#include "core/bus/sbase_class.h"

class TAction;
class TColorBox;
class TComboBox;
class TEdit;
class TObject;
class tDesignerFormHandler;

inline constexpr char _SNotAlignAction[] = "Действие %s не реализует выравнивание компонентов.";
inline constexpr char _SNotFontAction[] =
    "Действие %s не реализует редактирование параметров шрифта в ячейке отчета.";

class tFormatActions : public TSBaseClass {
  KALO_CLASS(tFormatActions, TSBaseClass)
 public:
  // Binds the actions of the handler's window by category and hooks its
  // toolbar controls; the handler must outlive it.
  explicit tFormatActions(tDesignerFormHandler* Handler);

  void hnd_Action_Execute_Align(TComEvent& Event);
  void hnd_Action_Execute_TextFormat(TComEvent& Event);
  void hnd_Action_Update_TextFormat(TComEvent& Event);
  void hnd_Action_Execute_Border(TComEvent& Event);
  void hnd_Action_Update_Border(TComEvent& Event);

  TComboBox* FontStyle() const { return fontStyle_; }
  TEdit* FontSize() const { return fontSize_; }
  TComboBox* BorderWidth() const { return borderWidth_; }

 private:
  void Align(const std::string& Name);
  void TextFormat(TAction* Action);
  void Border(const std::string& Name);
  void FontStyleChange(TObject* Sender);
  void FontSizeChange(TObject* Sender);
  void BorderColorChange(TObject* Sender);
  void BorderWidthChange(TObject* Sender);
  void BorderStyleChange(TObject* Sender);
  void BackgroundChange(TObject* Sender);
  bool ItemChecked(const std::string& Name) const;

  tDesignerFormHandler* handler_;
  TComboBox* fontStyle_;
  TEdit* fontSize_;
  TColorBox *background_, *frameColor_;
  TComboBox *borderStyle_, *borderWidth_;
};
