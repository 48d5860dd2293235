#include "uiframework/forms/shell/library_defaults.h"

#include <QAbstractScrollArea>
#include <QWidget>
#include <string>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "platform/rtl/text_compare.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/dbedits.h"
#include "platform/widgets/dbgrids.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/grids.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/cnf_file.h"
#include "uiframework/datasets/db_object_defs.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/closers/form_closers.h"
#include "uiframework/forms/edit_upper_case.h"
#include "uiframework/forms/input/compound_error_form.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/shell/hint_window.h"
#include "uiframework/shell/hint_message.h"

namespace {

void hnd_QuietErrors(void*, TComEvent& event) {
  const Exception* e = static_cast<TEvent_App_Exception*>(event.Data)->E;
  if (e == nullptr || !e->Is<EError>()) return;
  if (e->Is<EHintException>() || static_cast<const EError*>(e)->Silent()) event.Handled = true;
}

void hnd_HintAtActiveControl(void*, TComEvent& event) {
  const Exception* e = static_cast<TEvent_App_Exception*>(event.Data)->E;
  if (e == nullptr || !e->Is<EHintException>()) return;
  TWinControl* control = Screen()->ActiveControl();
  if (control == nullptr) return;
  ShowHintMessage(control, e->Message());
  event.Handled = true;
}

void hnd_FormClosed(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_Form_Close*>(event.Data);
  PassEvent(event);
  TCustomForm* form = data->Form;
  // A refused close stays refused; a close starts out as "hide", so a form
  // still asked to hide was left as it was by everybody.
  if (form == nullptr || data->Action == caNone) return;
  if (form->Parent() != nullptr || (data->Action == caHide && !form->Modal()))
    data->Action = caFree;
}

void hnd_FormCloseKey(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_FormCloseKey*>(event.Data);
  if (data->Key != '\r' || data->Form == nullptr) return;
  if (As<TDBMemo>(data->Form->ActiveControl()) == nullptr) return;
  data->CanClose = false;
  event.Handled = true;
}

// The edit a login controller sets gets typed in capitals.
void hnd_LoginControlSet(void*, TComEvent& event) {
  PassEvent(event);
  if (auto* edit = As<TEdit>(static_cast<TEvent_InputControl*>(event.Data)->Control))
    new TEditUpperCaseHandler(edit);  // dies with the edit
}

void hnd_InputControllerAttached(void*, TComEvent& event) {
  PassEvent(event);
  auto* data = static_cast<TEvent_InputController*>(event.Data);
  TField* field = data->Frame != nullptr ? data->Frame->Field() : nullptr;
  std::string table;
  if (data->Controller == nullptr || field == nullptr || field->FieldName() != "Логин" ||
      !TryGetTableName(field->DataSet(), table) || table != "USERS")
    return;
  InstallEventHandler(data->Controller, kEvInputSetControl,
                      ProcToEventHandler(&hnd_LoginControlSet));
}

// The card of a DB object may go to a found record of its base part's table.
void hnd_CompoundGoToOfDBObject(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_CompoundGoToAllowed*>(Event.Data);
  TDBObjectSpec* spec = nullptr;
  if (!TryExtractDBObjectSpec(data->EditedDataSet, spec)) return;
  auto* base = As<TDBObjectTablePartSpec>(spec->BasePartSpec());
  std::string found;
  data->CanGoTo = base != nullptr && TryGetTableName(data->FoundDataSet, found) &&
                  AnsiSameText(base->TableName(), found);
  Event.Handled = true;
}

// A string grid's rows and columns grow with its font, from the smallest
// form font up. List and tree view items carry no font of their own: they
// take the view's by themselves.
void hnd_FontChanged(void*, TComEvent& event) {
  auto* grid = As<TStringGrid>(static_cast<TEvent_Control_FontChange*>(event.Data)->Control);
  if (grid == nullptr) return;
  const int32_t size = grid->Font()->Size(), least = GetMinFormFontSize();
  if (size <= 0 || least <= 0) return;
  grid->SetDefaultRowHeight(MulDivRound(grid->DefaultRowHeight(), size, least));
  grid->SetDefaultColWidth(MulDivRound(grid->DefaultColWidth(), size, least));
}

// The program's configuration is ready before its first window works, unless
// a higher library answered for it.
void hnd_BeforeRun(void*, TComEvent& event) {
  PassEvent(event);
  if (!event.Handled) InitializeConfigAndReadParameters();
}

// Where a hint points: a grid's first data cell of its current row, a
// form's bottom line, a tab sheet's tab; other controls keep their client
// rectangle.
void hnd_HintArea(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_HintArea*>(event.Data);
  TControl* control = data->Control;
  if (auto* grid = As<TDBGrid>(control)) {
    if (grid->Row() < 0) return;
    TRect cell = grid->CellRect(grid->IndicatorOffset(), grid->Row() + grid->TitleOffset());
    // The cells are placed in the grid's viewport.
    auto* area = qobject_cast<QAbstractScrollArea*>(grid->Widget());
    if (area != nullptr) {
      const QPoint at = area->viewport()->mapTo(grid->Widget(), QPoint(0, 0));
      cell =
          TRect{cell.Left + at.x(), cell.Top + at.y(), cell.Right + at.x(), cell.Bottom + at.y()};
    }
    data->Rect = cell;
  } else if (auto* form = As<TCustomForm>(control)) {
    const int32_t bottom = form->ClientHeight() - 1;
    data->Rect = TRect{0, bottom, form->ClientWidth() - 1, bottom};
  } else if (auto* sheet = As<TTabSheet>(control)) {
    TPageControl* pages = sheet->PageControl();
    if (pages == nullptr) return;
    const TRect tab = pages->TabRect(sheet->PageIndex());
    const QPoint at = sheet->Widget()->mapFrom(pages->Widget(), QPoint(tab.Left, tab.Top));
    const int32_t left = at.x(), top = at.y() + 5;
    data->Rect = TRect{left, top, left + (tab.Right - tab.Left) + 5, top};
  } else {
    return;
  }
  event.Handled = true;
}

}  // namespace

void InstallQuietErrorsDefault(bool Install) {
  SetupAppEventHandler(kEvAppException, ProcToEventHandler(&hnd_QuietErrors), Install);
}

void InstallFormDefaults(bool Install) {
  SetupAppEventHandler(kEvCompoundGoToAllowed, ProcToEventHandler(&hnd_CompoundGoToOfDBObject),
                       Install);
  SetupAppEventHandler(kEvAppException, ProcToEventHandler(&hnd_HintAtActiveControl), Install);
  SetupAppEventHandler(kEvHintArea, ProcToEventHandler(&hnd_HintArea), Install);
  SetupAppEventHandler(kEvAppFontChange, ProcToEventHandler(&hnd_FontChanged), Install);
  SetupAppEventHandler(kEvAppFormClose, ProcToEventHandler(&hnd_FormClosed), Install);
  SetupAppEventHandler(kEvAppFormCloseKey, ProcToEventHandler(&hnd_FormCloseKey), Install);
  SetupAppEventHandler(kEvInputControllerAttached, ProcToEventHandler(&hnd_InputControllerAttached),
                       Install);
}

void InstallBeforeRunDefault(bool Install) {
  SetupAppEventHandler(kEvAppRunning, ProcToEventHandler(&hnd_BeforeRun), Install);
}
