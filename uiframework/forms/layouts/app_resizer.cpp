// The application-wide font size.
#include "uiframework/forms/layouts/app_resizer.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "descriptions/db_const.h"
#include "platform/widgets/timers.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/forms/real_size.h"

namespace {

// Both limits are single bytes because SetRange receives their addresses for a field declared as
// indByte.
constexpr uint8_t kFontSizeLow = 8;
constexpr uint8_t kFontSizeHigh = 13;
// Screens narrower than this get a proportionally larger font.
constexpr int32_t kReferenceScreenWidth = 1280;

// Visible in the configuration dialog, editable and saved.
constexpr uint8_t kFontSizeVis = 8;
constexpr uint8_t kFontSizeSpecific = 1 | 2;

// The void pointer goes back to TObject first, so that dynamic_cast can check the real class; an
// object that is not a form, like a null pointer, gives null.
TCustomForm* AsForm(void* Data) { return dynamic_cast<TCustomForm*>(static_cast<TObject*>(Data)); }

}  // namespace

// The current size starts at the minimum and changes when the main form is first shown or a
// configured size arrives. Handlers for single forms hang on the main form, those for the
// configuration on the application.
TResizeApplication::TResizeApplication(TCustomForm* MainForm)
    : TResizeAbstract(MainForm), current_(GetMinFormFontSize()) {
  AttachMenu();
  InstallEventHandler(MainForm, kEvScreenAddForm,
                      TComEventHandler::Bind<&TResizeApplication::hnd_CreateForm>(this));
  InstallEventHandler(MainForm, kEvFormShow,
                      TComEventHandler::Bind<&TResizeApplication::hnd_MainForm_Show>(this));
  InstallAppEventHandler(kEvConfigDefine,
                         TComEventHandler::Bind<&TResizeApplication::hnd_ConfigDefine>(this));
  InstallAppEventHandler(kEvConfigDefaults,
                         TComEventHandler::Bind<&TResizeApplication::hnd_ConfigDefaults>(this));
  InstallAppEventHandler(kEvPrjConfigUpdated,
                         TComEventHandler::Bind<&TResizeApplication::hnd_ConfigUpdated>(this));
}

TResizeApplication::~TResizeApplication() = default;

// Forms are compared by address only, so an entry must be gone before its form's memory can be
// reused; hnd_FormFree sees to that for forms announced through hnd_CreateForm.
bool TResizeApplication::WasShown(TCustomForm* Form) const {
  return std::find(shown_.begin(), shown_.end(), Form) != shown_.end();
}

// The size is limited before the comparison, so a request beyond a limit that is already reached
// scales nothing. Going from 8 to 10 scales the forms by 10/8. The current size is stored last, so
// an exception during scaling leaves the old value in place.
void TResizeApplication::SetCurrentFontSize(int32_t Size) {
  const int32_t size = CheckRangeScale(Size);
  if (size == current_) return;
  ResizeAndSetSize(size, current_, true);
  current_ = size;
}

void TResizeApplication::ResizeAndSetSize(int32_t M, int32_t D, bool Lock) {
  TCustomForm* main = Application()->MainForm();
  // A copy: scaling may make or free forms.
  std::vector<TCustomForm*> forms;
  for (int i = 0; i < Screen()->FormCount(); ++i) forms.push_back(Screen()->Forms(i));
  for (TCustomForm* form : forms) {
    TControl* top = form;
    while (top->Parent() != nullptr) top = top->Parent();
    // Forms standing on the main form are scaled with it.
    if (form == main || top != main) ScaleForm(form, M, D, Lock);
  }
  SetSizeAndPos();
}

// Fitting comes before placing, since the position depends on the final size.
void TResizeApplication::SetSizeAndPos() {
  TCustomForm* form = Form();
  if ((form->GetResizeFlags() & kResizeToContent) != 0) ResizeForm(form);
  // A maximised main window keeps its place.
  if (form->Widget()->windowState() == Qt::WindowNoState) RepositionForm(form);
}

// The pending step is added to the current size, so 10 with a step of 2 asks for 12. It is cleared
// on failure as well as on success; otherwise the next tick would apply the same step again.
void TResizeApplication::onTimer(TObject*) {
  try {
    SetCurrentFontSize(current_ + PendingStep());
  } catch (...) {
    ClearStep();
    throw;
  }
  ClearStep();
}

// Scaling happens at the first showing only, while fitting and placing are repeated at every
// showing of a form with kResizeToContent.
void TResizeApplication::DoShow(TCustomForm* Form) {
  if (!WasShown(Form)) {
    if (Form->Parent() == nullptr && (Form->GetResizeFlags() & kResizeRealSize) != 0) {
      // The minimum is applied last and therefore wins over the form's own maximum. With a minimum
      // of 8 and a current size of 13, a form maximum of 11 gives 11, and a form maximum of 7
      // gives 8.
      const int32_t target =
          std::max(GetMinFormFontSize(), std::min(GetMaxFormFontSize(Form), current_));
      ScaleForm(Form, target, Form->Font()->Size(), false);
    }
    // A form that was not scaled, because it has a parent or lacks kResizeRealSize, is recorded
    // too and is not considered for scaling again.
    shown_.push_back(Form);
  }
  if ((Form->GetResizeFlags() & kResizeToContent) == 0) return;
  TResizeAbstract* resizer = nullptr;
  // A form with a resizer of its own is fitted and placed by that resizer's rules; the plain steps
  // serve the others.
  if (TryGetFormResizer(Form, resizer)) {
    resizer->SetSizeAndPos();
  } else {
    ResizeForm(Form);
    RepositionForm(Form);
  }
}

void TResizeApplication::hnd_CreateForm(TComEvent& event) {
  TCustomForm* form = AsForm(event.Data);
  if (form == nullptr) return;
  InstallEventHandler(form, kEvFormShow,
                      TComEventHandler::Bind<&TResizeApplication::hnd_Show>(this));
  InstallEventHandler(form, kEvBeforeFree,
                      TComEventHandler::Bind<&TResizeApplication::hnd_FormFree>(this));
}

// The main form keeps its proportion to the minimum size instead of taking the default size
// directly. With its own font at 9, a default of 10 and a minimum of 8, the target is 9 * 10 / 8,
// rounded to 11. Later showings change nothing.
void TResizeApplication::hnd_MainForm_Show(TComEvent&) {
  TCustomForm* main = Form();
  if (WasShown(main)) return;
  const int32_t size = GetDefaultFormFontSize();
  ScaleForm(main, MulDivRound(main->Font()->Size(), size, GetMinFormFontSize()),
            main->Font()->Size(), false);
  current_ = size;
  shown_.push_back(main);
}

void TResizeApplication::hnd_Show(TComEvent& event) {
  auto* form = dynamic_cast<TCustomForm*>(EventObject(event));
  if (form == nullptr) return;
  // The first scaling must not undo a maximised or minimised showing.
  const Qt::WindowStates state = form->Widget()->windowState();
  DoShow(form);
  form->Widget()->setWindowState(state);
}

// Only the address is needed, so the form is not cast further. A form that was never shown is not
// in the list, and the erase then removes nothing.
void TResizeApplication::hnd_FormFree(TComEvent& event) {
  auto* form = static_cast<TObject*>(event.Data);
  shown_.erase(std::remove(shown_.begin(), shown_.end(), form), shown_.end());
}

void TResizeApplication::hnd_ConfigDefine(TComEvent& event) {
  // The item stands after every other package's items.
  PassEvent(event);
  auto* data = static_cast<TEvent_ConfigDefine*>(event.Data);
  tConfigRecord* record = data->Record;
  record->AddField(indByte, 2, kFontSizeConfigItem, "Размер шрифта", "");
  // The number is taken right after AddField so that it refers to the item just added; the range
  // and flags below depend on it.
  const int16_t n = record->FieldNum();
  record->SetRange(n, &kFontSizeLow, &kFontSizeHigh);
  // The bits are added to those the field already has, here and for the specific flags below.
  record->SetVis(n, record->FieldVis(n) | kFontSizeVis);
  record->SetSpecific(n, record->FieldSpecific(n) | kFontSizeSpecific);
  if (data->GlobalFieldNames != nullptr) data->GlobalFieldNames->Add(kFontSizeConfigItem);
}

// The minimum is narrowed to a byte first, because SetDefaults gets an address and the item is one
// byte wide.
void TResizeApplication::hnd_ConfigDefaults(TComEvent&) {
  const auto minimum = static_cast<uint8_t>(GetMinFormFontSize());
  SetDefaults(kFontSizeConfigItem, &minimum);
}

// A missing or zero item leaves the size alone. The raw configured value is remembered, so an
// update that did not touch this item does not undo a size chosen since.
void TResizeApplication::hnd_ConfigUpdated(TComEvent&) {
  uint8_t configured = 0;
  if (!TryGetDefaults(kFontSizeConfigItem, &configured) || configured == 0) return;
  if (defaultSize_ != 0 && configured == defaultSize_) return;
  defaultSize_ = configured;
  // A configured 8 at 144 pixels per inch becomes 12, and on a screen 1024 wide 12 * 1280 / 1024 =
  // 15. SetCurrentFontSize limits the result afterwards.
  int32_t size = MulDivRound(configured, Screen()->PixelsPerInch(), 96);
  const int32_t width = Screen()->Width();
  // The test for a positive width also keeps a zero from becoming the divisor.
  if (width > 0 && width < kReferenceScreenWidth)
    size = MulDivRound(size, kReferenceScreenWidth, width);
  SetCurrentFontSize(size);
}
