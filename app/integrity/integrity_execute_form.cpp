/*
 * Shows the chosen checks as list rows and ties each row to its item in both directions. The
 * constructor loads the layout, finds the controls by name and hands them to a progress handler;
 * ShowIntegrityProgress then connects that handler to a new progress object. While the window
 * lives, an item's SetState changes the image through the stored row pointer.
 */
#include "app/integrity/integrity_execute_form.h"

#include "core/exceptions/exceptions.h"
#include "dbui/forms/vcl_progress_handler.h"
#include "descriptions/components/component_utils.h"
#include "lib/progress/progress.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/views.h"

namespace {

TForm_ExecuteItems* current = nullptr;

template <class T>
T* Part(TComponent* Form, const char* Name) {
  return As<T>(FindComponentByName(Form, Name, true));
}

}  // namespace

TForm_ExecuteItems::TForm_ExecuteItems(const std::vector<TAbstractIntegrityCheckItem*>& Items)
    : TForm(nullptr) {
  LoadComponent(this, kExecuteItemsLayout);
  list_ = Part<TListView>(this, "ListView_Items");
  auto* status = Part<TControl>(this, "StatusText");
  auto* bar = Part<TProgressBar>(this, "ProgressBar");
  auto* cancel = Part<TControl>(this, "ButtonCancel");
  // The controls are looked up by name, so a renamed one in the layout has to be caught here,
  // before the list and the handler are used.
  ValidateComponentRefs({list_, status, bar, cancel});
  handler_ = new TVCLBaseProgressHandler(this, status, bar, cancel);
  for (TAbstractIntegrityCheckItem* item : Items) {
    if (!item->Chosen()) continue;
    TListItem* row = list_->Items()->Add();
    row->SetCaption(item->Name());
    row->SetData(item);
    row->SetImageIndex(item->State());
    item->SetRow(row);
    items_.push_back(item);
  }
  // Set last, so a constructor that raises never leaves a half-built window as the current one.
  current = this;
}

TForm_ExecuteItems::~TForm_ExecuteItems() {
  // The items can outlive the window; without this, a later SetState would write to a row that no
  // longer exists.
  for (TAbstractIntegrityCheckItem* item : items_) item->SetRow(nullptr);
  if (current == this) current = nullptr;
}

TForm_ExecuteItems* TForm_ExecuteItems::Current() { return current; }

Owned<tProgress> ShowIntegrityProgress(std::vector<TAbstractIntegrityCheckItem*>& Items) {
  auto progress = MakeOwned<tProgress>();
  TForm_ExecuteItems* form = current != nullptr ? current : new TForm_ExecuteItems(Items);
  form->Handler()->SetProgress(progress.get());
  progress->Show();
  return progress;
}
