/*
 * Builds a dialog form from the stored layout and can size it around a given frame. An Owned
 * holder keeps the form until the last step, so an exception on the way frees it; release then
 * hands it to the caller.
 */
#include "uiframework/forms/simple_dialog.h"

#include "descriptions/components/component_utils.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/forms_module.h"

const TObjectXMLClasses& SimpleDialogClasses() {
  static const TObjectXMLClasses classes{"TForm", "TPanel", "TButton"};
  return classes;
}

TCustomForm* BuildSimpleDialogForm(TWinControl*& WorkArea, const std::string& Caption) {
  Owned<TComponent> root(LoadAllowedComponentFromResource(nullptr, FormsModule(),
                                                          kSimpleDialogLayout,
                                                          SimpleDialogClasses()));
  auto* form = As<TCustomForm>(root.get());
  if (form == nullptr) {
    throw ESimpleDialogLayout(
        Format("Макет диалога %s хранит не форму, а %s.", kSimpleDialogLayout,
               root->ClassName().c_str()));
  }
  auto* work = As<TWinControl>(FindComponentByName(form, "WorkSpace", false));
  if (work == nullptr) {
    throw ESimpleDialogLayout(
        Format("В макете диалога %s рабочая область \"WorkSpace\" не может содержать элементы.",
               kSimpleDialogLayout));
  }
  form->SetCaption(Caption);
  // Written only after both checks, so a failed call leaves the caller's pointer as it was.
  WorkArea = work;
  return As<TCustomForm>(root.release());
}

TCustomForm* BuildSimpleDialogWithFrame(TControl* Frame, const std::string& Caption) {
  Contract(Frame != nullptr, "BuildSimpleDialogWithFrame: no frame");
  TWinControl* work = nullptr;
  Owned<TCustomForm> form(BuildSimpleDialogForm(work, Caption));
  // All that surrounds the work area keeps its size: a form 300 wide with a work area of 280 and a
  // frame of 400 becomes 300 + 400 - 280 = 420 wide.
  form->SetBounds(form->Left(), form->Top(), form->Width() + Frame->Width() - work->Width(),
                  form->Height() + Frame->Height() - work->Height());
  form->InsertComponent(Frame);
  Frame->SetParent(work);
  return form.release();
}
