/*
 * Connects the designer's formatting actions and tool controls to the selected report objects. The
 * constructor hooks the actions by category and the controls by name; after that, execute handlers
 * and control changes write to the selection and repaint, while update handlers read the selection
 * back into the check marks and controls. What an action does is decided by the suffix of its
 * component name, so renaming an action or menu item changes its behaviour. Controls are refreshed
 * with their change handlers detached, so that showing a value does not apply it.
 */
#include "dbui/forms/designer/format_actions.h"

#include <QFontDatabase>
#include <algorithm>
#include <cmath>
#include <functional>

#include "core/bus/bus.h"
#include "dbui/forms/designer/designer_form.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"
#include "platform/widgets/checklst.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/reportpack/frx_dataset.h"
#include "platform/widgets/reportpack/frx_report.h"
#include "platform/widgets/stdctrls.h"

namespace {

// Gives nil when the component found is not a T.
template <class T>
T* Part(TComponent* Root, const std::string& Name) {
  return As<T>(FindComponentByName(Root, Name, true));
}

// Runs Step, then repaints the surface, also when Step fails.
void AndRepaint(tDesignerFormHandler* Handler, const std::function<void()>& Step) {
  try {
    Step();
  } catch (...) {
    // The step may have changed some objects before it failed, so the surface is redrawn before
    // the exception goes on to the caller.
    Handler->RefreshWorkSpace();
    throw;
  }
  Handler->RefreshWorkSpace();
}

// The frame an object has: a view's or a report page's; nil for others.
TfrxFrame* FrameOf(TfrxComponent* c) {
  if (auto* view = As<TfrxView>(c)) return view->Frame();
  if (auto* page = As<TfrxReportPage>(c)) return page->Frame();
  return nullptr;
}

// Align asks this for each object it would change, including for the "Height" and "Width" steps
// that resize rather than move.
bool Movable(TfrxComponent* c) { return (c->Restrictions() & rfDontMove) == 0; }

// The horizontal alignments by suffix, then the vertical ones.
struct TTextAlign {
  // The end of an action name after "Action_TextAlign_", compared with case.
  const char* Suffix;
  int HAlign;  // -1: a vertical alignment
  int VAlign;
};
constexpr TTextAlign kTextAligns[] = {
    {"Left", haLeft, -1}, {"Center", haCenter, -1}, {"Right", haRight, -1},  {"Width", haBlock, -1},
    {"Top", -1, vaTop},   {"Middle", -1, vaCenter}, {"Bottom", -1, vaBottom}};
const TTextAlign* TextAlignOf(const std::string& suffix) {
  for (const TTextAlign& a : kTextAligns)
    if (suffix == a.Suffix) return &a;
  return nullptr;
}

// 0 means the suffix is no font style, which callers use as the test for going on to other
// suffixes.
TFontStyles FontStyleOf(const std::string& suffix) {
  if (suffix == "Bold") return fsBold;
  if (suffix == "Italic") return fsItalic;
  if (suffix == "Underline") return fsUnderline;
  return 0;
}

// 0 means the suffix is no single frame line, as with "All", "None", "Shadow" or "Width".
TfrxFrameTypes LineOf(const std::string& suffix) {
  if (suffix == "Top") return ftTop;
  if (suffix == "Bottom") return ftBottom;
  if (suffix == "Left") return ftLeft;
  if (suffix == "Right") return ftRight;
  return 0;
}

// A control's change handler held back while the state is shown.
template <class C>
void Quietly(C* Control, const std::function<void()>& Step) {
  // Without this, showing "0" for mixed font sizes would run FontSizeChange and write size 0 to
  // the selected memos.
  TNotifyEvent saved = Control->OnChange();
  Control->SetOnChange(TNotifyEvent());
  Step();
  Control->SetOnChange(saved);
}

}  // namespace

// The form must contain the six controls under the names used below and with those types, as they
// are used without a check. The bound handlers refer to this object, so it has to stay alive while
// the actions and controls can still fire.
tFormatActions::tFormatActions(tDesignerFormHandler* Handler) : handler_(Handler) {
  TForm* form = Handler->Form();
  TActionList* actions = Handler->ActionList();
  for (int i = 0; i < actions->ActionCount(); ++i) {
    TContainedAction* action = actions->Actions(i);
    const std::string& category = action->Category();
    if (category == "Action_TextFormat") {
      InstallEventHandler(
          action, kEvActionExecute,
          TComEventHandler::Bind<&tFormatActions::hnd_Action_Execute_TextFormat>(this));
      InstallEventHandler(
          action, kEvActionUpdate,
          TComEventHandler::Bind<&tFormatActions::hnd_Action_Update_TextFormat>(this));
    } else if (category == "Action_ComponentFormat") {
      // Alignment actions get no update handler here, so their enabled state is not set by this
      // class.
      InstallEventHandler(action, kEvActionExecute,
                          TComEventHandler::Bind<&tFormatActions::hnd_Action_Execute_Align>(this));
    } else if (category == "Action_Frame_Border") {
      InstallEventHandler(action, kEvActionExecute,
                          TComEventHandler::Bind<&tFormatActions::hnd_Action_Execute_Border>(this));
      InstallEventHandler(action, kEvActionUpdate,
                          TComEventHandler::Bind<&tFormatActions::hnd_Action_Update_Border>(this));
    }
  }
  fontStyle_ = Part<TComboBox>(form, "im_Font_Style");
  fontSize_ = Part<TEdit>(form, "im_Font_Size");
  background_ = Part<TColorBox>(form, "im_Border_BkgrndPalette");
  frameColor_ = Part<TColorBox>(form, "im_Border_ColorPalette");
  borderStyle_ = Part<TComboBox>(form, "im_Border_StylePalette");
  borderWidth_ = Part<TComboBox>(form, "im_Border_Width");
  // The screen's font families, sorted, each once.
  QStringList families = QFontDatabase::families();
  families.sort();
  families.removeDuplicates();
  for (const QString& family : families) {
    std::string name;
    // A family whose name cannot be converted from Qt's text is left out of the list.
    if (TryFromQString(family, &name)) fontStyle_->Items()->Add(name);
  }
  // The change handlers are attached only after the list is filled, so the set-up itself cannot
  // alter the selection.
  fontStyle_->SetOnChange(TNotifyEvent::Bind<&tFormatActions::FontStyleChange>(this));
  fontSize_->SetOnChange(TNotifyEvent::Bind<&tFormatActions::FontSizeChange>(this));
  frameColor_->SetOnChange(TNotifyEvent::Bind<&tFormatActions::BorderColorChange>(this));
  borderWidth_->SetOnChange(TNotifyEvent::Bind<&tFormatActions::BorderWidthChange>(this));
  borderStyle_->SetOnChange(TNotifyEvent::Bind<&tFormatActions::BorderStyleChange>(this));
  background_->SetOnChange(TNotifyEvent::Bind<&tFormatActions::BackgroundChange>(this));
}

// --- alignment ---------------------------------------------------------------------

void tFormatActions::hnd_Action_Execute_Align(TComEvent& Event) {
  auto* action = static_cast<TComponent*>(EventObject(Event));
  AndRepaint(handler_, [&] { Align(action->Name()); });
  Event.Handled = true;
}

// Works on the selection in its stored order. Apart from spacing and centring on the band, the
// first object is the reference: it stays put and the others follow it. Fewer than two objects
// leave everything as it is, and a name without the expected prefix raises an exception.
void tFormatActions::Align(const std::string& Name) {
  std::string suffix;
  if (!HasPrefix(Name, "Action_Align_", suffix))
    throw EDesignerFormHandler(Format(_SNotAlignAction, Name.c_str()));
  const tDesignObjects& selection = handler_->Selection();
  if (selection.size() <= 1) return;
  if (suffix == "SpaceHor" || suffix == "SpaceVer") {
    bool horizontal = suffix == "SpaceHor";
    auto pos = [&](TfrxComponent* c) { return horizontal ? c->Left() : c->Top(); };
    // Positions are compared as rounded text padded with zeros to four digits, so 96 becomes
    // "0096" and sorts before "0120". The stable sort keeps objects with equal keys in selection
    // order.
    auto key = [&](TfrxComponent* c) { return Format("%4.4ld", std::lround(pos(c))); };
    std::vector<TfrxComponent*> sorted(selection.begin(), selection.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](TfrxComponent* a, TfrxComponent* b) { return key(a) < key(b); });
    // The outer two objects stay where they are, so there must be at least one between them.
    if (sorted.size() < 3) return;
    // The step is between left or top edges, not gaps: with lefts 0, 10 and 100 it is 50, and the
    // middle object moves to 50.
    double step = (pos(sorted.back()) - pos(sorted.front())) / double(sorted.size() - 1);
    for (size_t i = 1; i + 1 < sorted.size(); ++i) {
      if (!Movable(sorted[i])) continue;
      // Counts from where the previous object now stands. After an object that may not move, the
      // next one is placed one step from that object's unchanged position.
      double value = pos(sorted[i - 1]) + step;
      if (horizontal)
        sorted[i]->SetLeft(value);
      else
        sorted[i]->SetTop(value);
    }
    return;
  }
  if (suffix == "CenterHorBand" || suffix == "CenterVerBand") {
    tReportDesigner* surface = handler_->Workspace();
    for (TfrxComponent* c : selection) {
      if (!c->Is<TfrxView>() || !Movable(c)) continue;
      // An object whose parent is not a band is centred on the work surface instead, whose size is
      // divided by the zoom to match the objects' unzoomed coordinates. In a band 700 wide, an
      // object 100 wide gets left 300.
      TfrxComponent* band = As<TfrxBand>(c->Parent());
      if (suffix == "CenterHorBand")
        c->SetLeft(
            ((band != nullptr ? band->Width() : surface->Width() / surface->Zoom()) - c->Width()) /
            2);
      else
        c->SetTop(((band != nullptr ? band->Height() : surface->Height() / surface->Zoom()) -
                   c->Height()) /
                  2);
    }
    return;
  }
  // The reference needs no Movable check because it is only read.
  TfrxComponent* r = selection.front();
  for (size_t i = 1; i < selection.size(); ++i) {
    TfrxComponent* o = selection[i];
    if (!Movable(o)) continue;
    // Top is relative to the parent, so objects in different bands are lined up through their
    // absolute tops. With the reference at absolute 200 and an object at absolute 150 and top 30,
    // the parent lies at 120 and the new top is 200 - 150 + 30 = 80. When both tops of the object
    // agree, the parent adds no offset and the absolute value is used directly.
    auto alignTop = [&](double extra) {
      if (std::abs(o->Top() - o->AbsTop()) < 0.0001)
        o->SetTop(r->AbsTop() + extra);
      else
        o->SetTop(r->AbsTop() - o->AbsTop() + o->Top() + extra);
    };
    if (suffix == "Left") {
      o->SetLeft(r->Left());
    } else if (suffix == "Right") {
      // Lines up the right edges: a reference at 100 with width 50 puts an object of width 20 at
      // 130.
      o->SetLeft(r->Left() + r->Width() - o->Width());
    } else if (suffix == "WidthCenter") {
      o->SetLeft(r->Width() / 2 + r->Left() - o->Width() / 2);
    } else if (suffix == "Top") {
      alignTop(0);
    } else if (suffix == "Bottom") {
      // The extra moves the object down by the height difference, so that the bottom edges meet
      // instead of the tops.
      alignTop(r->Height() - o->Height());
    } else if (suffix == "HeightCenter") {
      o->SetTop(r->Height() / 2 + r->Top() - o->Height() / 2);
    } else if (suffix == "Height") {
      o->SetHeight(r->Height());
    } else if (suffix == "Width") {
      o->SetWidth(r->Width());
    }
  }
}

// --- text format ---------------------------------------------------------------------

void tFormatActions::hnd_Action_Execute_TextFormat(TComEvent& Event) {
  auto* action = As<TAction>(EventObject(Event));
  if (action == nullptr) return;
  AndRepaint(handler_, [&] { TextFormat(action); });
  Event.Handled = true;
}

// Applies the action to the memos of the selection; other selected objects are passed over. An
// action name outside the three prefixes raises an exception, which reaches the caller after the
// repaint.
void tFormatActions::TextFormat(TAction* Action) {
  const std::string& name = Action->Name();
  std::vector<TfrxMemoView*> memos;
  for (TfrxComponent* c : handler_->Selection())
    if (auto* memo = As<TfrxMemoView>(c)) memos.push_back(memo);
  std::string suffix;
  if (HasPrefix(name, "Action_TextAlign_", suffix)) {
    // The alignments are radio groups: the chosen one is checked.
    Action->SetChecked(true);
    const TTextAlign* align = TextAlignOf(suffix);
    for (TfrxMemoView* memo : memos) {
      // A suffix missing from the table falls through to the vertical branch and sets bottom
      // alignment.
      if (align != nullptr && align->HAlign >= 0)
        memo->SetHAlign(TfrxHAlign(align->HAlign));
      else
        memo->SetVAlign(align != nullptr ? TfrxVAlign(align->VAlign) : vaBottom);
    }
  } else if (HasPrefix(name, "Action_Font_", suffix)) {
    if (TFontStyles style = FontStyleOf(suffix)) {
      // The action's new check mark decides for every memo, rather than each memo's own style
      // being flipped. With one bold and one plain memo the update handler leaves Bold unchecked,
      // so a click checks it and makes both bold.
      Action->SetChecked(!Action->Checked());
      for (TfrxMemoView* memo : memos)
        memo->Font()->SetStyle(Action->Checked() ? memo->Font()->Style() | style
                                                 : memo->Font()->Style() & ~style);
    } else if (suffix == "Color") {
      TColorDialog* dialog = handler_->GetColorDialog();
      // One memo offers its own colour as the start; with several, or none, the dialog starts at
      // black.
      dialog->SetColor(memos.size() == 1 ? memos.front()->Font()->Color() : clBlack);
      if (dialog->Execute())
        for (TfrxMemoView* memo : memos) memo->Font()->SetColor(dialog->Color());
    } else if (suffix == "Setting") {
      TFontDialog* dialog = handler_->GetFontDialog();
      // With several memos the dialog keeps the font it already has, as there is no single font to
      // offer.
      if (memos.size() == 1) dialog->SetFont(memos.front()->Font());
      if (dialog->Execute())
        for (TfrxMemoView* memo : memos) memo->SetFont(dialog->Font());
    }
  } else if (HasPrefix(name, "Action_Text_", suffix)) {
    // The action's tag carries the rotation value itself, and a negative tag leaves the memos
    // alone. Other "Action_Text_" actions change nothing here.
    if (HasPrefix(name, "Action_Text_Rotation_") && Action->Tag() >= 0)
      for (TfrxMemoView* memo : memos) memo->SetRotation(int32_t(Action->Tag()));
  } else {
    throw EDesignerFormHandler(Format(_SNotFontAction, name.c_str()));
  }
}

void tFormatActions::hnd_Action_Update_TextFormat(TComEvent& Event) {
  auto* action = As<TAction>(EventObject(Event));
  if (action == nullptr) return;
  const std::string& name = action->Name();
  const tDesignObjects& selection = handler_->Selection();
  // Only the first selected object decides whether the action is enabled; the loop below affects
  // just the check mark and the two font controls.
  bool enabled = !selection.empty() && !selection.front()->Is<TfrxDBDataset>() &&
                 !selection.front()->Is<TfrxPage>() && !selection.front()->Is<TfrxBand>();
  // Starts from enabled and is only ever cleared, so the mark stays only if every selected object
  // is a memo that has the format.
  bool checked = enabled;
  std::string suffix;
  const TTextAlign* align =
      HasPrefix(name, "Action_TextAlign_", suffix) ? TextAlignOf(suffix) : nullptr;
  TFontStyles style = HasPrefix(name, "Action_Font_", suffix) ? FontStyleOf(suffix) : 0;
  for (size_t i = 0; enabled && i < selection.size(); ++i) {
    auto* memo = As<TfrxMemoView>(selection[i]);
    if (memo == nullptr) {
      checked = false;
    } else if (align != nullptr) {
      checked = checked && (align->HAlign >= 0 ? memo->HAlign() == align->HAlign
                                               : memo->VAlign() == align->VAlign);
    } else if (style != 0) {
      checked = checked && (memo->Font()->Style() & style) != 0;
    } else if (name == "Action_Font_Size") {
      std::string size = std::to_string(memo->Font()->Size());
      // A single memo shows its size. With several, a memo that differs from the text in the box
      // turns it to "0": if the box shows 10 and the memos have 10 and 12, the first leaves it and
      // the second clears it.
      if (selection.size() == 1)
        Quietly(fontSize_, [&] { fontSize_->SetText(size); });
      else if (fontSize_->Text() != size)
        Quietly(fontSize_, [&] { fontSize_->SetText("0"); });
      checked = false;
    } else if (name == "Action_Font_Style") {
      // A font that is not in the list gives -1, which leaves the box without a chosen row.
      int entry = fontStyle_->Items()->IndexOf(memo->Font()->Name());
      if (selection.size() == 1)
        Quietly(fontStyle_, [&] { fontStyle_->SetItemIndex(entry); });
      else if (entry != fontStyle_->ItemIndex())
        Quietly(fontStyle_, [&] { fontStyle_->SetText(""); });
      checked = false;
    } else {
      checked = false;
    }
  }
  action->SetEnabled(enabled);
  action->SetChecked(checked);
  Event.Handled = true;
}

void tFormatActions::FontStyleChange(TObject*) {
  AndRepaint(handler_, [&] {
    for (TfrxComponent* c : handler_->Selection())
      if (auto* memo = As<TfrxMemoView>(c)) memo->Font()->SetName(fontStyle_->Text());
  });
}

void tFormatActions::FontSizeChange(TObject*) {
  AndRepaint(handler_, [&] {
    double value = 0;
    try {
      value = StrToFloat(fontSize_->Text());
    } catch (const Exception&) {
      // Leaves only the step, so the surface is still repainted.
      return;  // a half-typed size changes nothing yet
    }
    // Fractions are cut off, not rounded: "10.7" gives size 10.
    for (TfrxComponent* c : handler_->Selection())
      if (auto* memo = As<TfrxMemoView>(c)) memo->Font()->SetSize(int32_t(std::trunc(value)));
  });
}

// --- frames and colours ------------------------------------------------------------------

bool tFormatActions::ItemChecked(const std::string& Name) const {
  // Reads the menu item rather than the action, so the item must exist on the form under exactly
  // this name.
  return Part<TMenuItem>(handler_->Form(), Name)->Checked();
}

void tFormatActions::hnd_Action_Execute_Border(TComEvent& Event) {
  auto* action = static_cast<TComponent*>(EventObject(Event));
  AndRepaint(handler_, [&] { Border(action->Name()); });
  Event.Handled = true;
}

// Objects without a frame are skipped. For single lines and the shadow, the menu item's check mark
// at the time of the call is the wanted state; nothing is toggled here.
void tFormatActions::Border(const std::string& Name) {
  std::string suffix;
  if (!HasPrefix(Name, "Action_Border_", suffix)) return;
  for (TfrxComponent* c : handler_->Selection()) {
    TfrxFrame* frame = FrameOf(c);
    if (frame == nullptr) continue;
    if (TfrxFrameTypes line = LineOf(suffix)) {
      bool on = ItemChecked("im_Border_" + suffix);
      // Only the one line's bit changes and the other sides keep theirs, whereas "All" and "None"
      // replace the whole set.
      frame->SetTyp(on ? frame->Typ() | line : frame->Typ() & ~line);
    } else if (suffix == "All") {
      frame->SetTyp(ftTop | ftBottom | ftLeft | ftRight);
    } else if (suffix == "None") {
      frame->SetTyp(0);
    } else if (suffix == "Shadow") {
      frame->SetDropShadow(ItemChecked("im_Border_Shadow"));
    }
  }
}

void tFormatActions::hnd_Action_Update_Border(TComEvent& Event) {
  auto* action = As<TAction>(EventObject(Event));
  if (action == nullptr) return;
  std::string suffix;
  bool enabled = HasPrefix(action->Name(), "Action_Border_", suffix);
  action->SetEnabled(enabled);
  if (!enabled) return;
  bool checked = true;
  // -1 means no frame seen yet and -2 means mixed widths. Widths 1, 1, 2 give 1, 1, -2, and later
  // frames keep it at -2.
  double width = -1;
  for (TfrxComponent* c : handler_->Selection()) {
    TfrxFrame* frame = FrameOf(c);
    if (frame == nullptr) continue;
    if (TfrxFrameTypes line = LineOf(suffix)) {
      // The mark stays only when every framed object in the selection has this line.
      checked = checked && (frame->Typ() & line) != 0;
    } else if (suffix == "Shadow") {
      checked = checked && frame->DropShadow();
    } else {
      if (suffix == "Width") {
        if (width == -1)
          width = frame->Width();
        else if (width != frame->Width())
          width = -2;
      }
      checked = false;
    }
  }
  action->SetChecked(checked);
  if (suffix != "Width") return;
  Quietly(borderWidth_, [&] {
    // The width is looked up by its text, so the entries of the list must be written the way
    // FloatToStr writes them. Mixed widths empty the box, which BorderWidthChange ignores.
    if (width != -2)
      borderWidth_->SetItemIndex(borderWidth_->Items()->IndexOf(FloatToStr(width)));
    else
      borderWidth_->SetText("");
  });
}

void tFormatActions::BorderColorChange(TObject*) {
  AndRepaint(handler_, [&] {
    for (TfrxComponent* c : handler_->Selection())
      if (TfrxFrame* frame = FrameOf(c)) frame->SetColor(frameColor_->Selected());
  });
}

void tFormatActions::BorderWidthChange(TObject*) {
  // Emptied for mixed widths: no width to give.
  if (borderWidth_->Text().empty()) return;
  // Text that is not a number makes StrToFloat raise, and AndRepaint repaints before passing the
  // exception on.
  AndRepaint(handler_, [&] {
    for (TfrxComponent* c : handler_->Selection())
      if (TfrxFrame* frame = FrameOf(c)) frame->SetWidth(StrToFloat(borderWidth_->Text()));
  });
}

void tFormatActions::BorderStyleChange(TObject*) {
  AndRepaint(handler_, [&] {
    int row = borderStyle_->ItemIndex();
    // The row is used directly as the frame style, so the list must follow the order of
    // TfrxFrameStyle from 0 to fsDouble. No chosen row, which is -1, changes nothing.
    if (row < 0 || row > fsDouble) return;
    for (TfrxComponent* c : handler_->Selection())
      if (TfrxFrame* frame = FrameOf(c)) frame->SetStyle(TfrxFrameStyle(row));
  });
}

void tFormatActions::BackgroundChange(TObject*) {
  AndRepaint(handler_, [&] {
    TColor colour = background_->Selected();
    // The kinds of object set their colour through different classes, so each is tried in turn and
    // an object of none of them is left alone.
    for (TfrxComponent* c : handler_->Selection()) {
      if (auto* view = As<TfrxView>(c)) {
        view->SetColor(colour);
      } else if (auto* page = As<TfrxReportPage>(c)) {
        page->SetColor(colour);
      } else if (auto* dialog = As<TfrxDialogPage>(c)) {
        dialog->SetColor(colour);
        // The work surface is given the dialog page's colour too, so that the two stay the same.
        handler_->Workspace()->SetWorkspaceColor(colour);
      } else if (auto* control = As<TfrxDialogControl>(c)) {
        control->SetColor(colour);
      }
    }
  });
}
