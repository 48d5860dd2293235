#include "uiframework/forms/form_utils.h"

#include <QWidget>
#include <algorithm>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/extctrls.h"
#include "uiframework/forms/layouts/layout_fit.h"

TUpdatesLock::TUpdatesLock(TControl* Control, bool Lock)
    : widget_(Lock && Control->Visible() ? Control->Widget() : nullptr) {
  if (widget_ != nullptr) widget_->setUpdatesEnabled(false);
}

TUpdatesLock::~TUpdatesLock() {
  if (widget_ != nullptr) widget_->setUpdatesEnabled(true);
}

TCustomForm* GetOwnerForm(TComponent* Component, bool TopForm) {
  TComponent* c = Component;
  while (c != nullptr && As<TControl>(c) == nullptr) c = c->Owner();
  TCustomForm* form = nullptr;
  for (auto* control = As<TControl>(c); control != nullptr; control = control->Parent()) {
    if (auto* f = As<TCustomForm>(control)) {
      form = f;
      if (!TopForm) break;
    }
  }
  return form;
}

TControl* GetFieldsContainer(TWinControl* Control) {
  for (TWinControl* c = Control; c != nullptr && c->Parent() != nullptr; c = c->Parent()) {
    TWinControl* parent = c->Parent();
    for (int i = 0; i < parent->ControlCount(); ++i) {
      TControl* other = parent->Controls(i);
      if (other != c && (As<TScrollBox>(other) != nullptr || As<TPageControl>(other) != nullptr))
        return other;
    }
  }
  return nullptr;
}

void AssignFormBounds(TForm* Form, TWinControl* Control) {
  Form->SetClientWidth(Control->Width());
  Form->SetClientHeight(Control->Height());
}

void SetFormContents(TWinControl* Container, TWinControl* Contents) {
  TCustomForm* form = GetOwnerForm(Container, true);
  Contract(form != nullptr, "SetFormContents: контейнер не стоит на форме.");
  form->Font()->SetSize(Contents->Font()->Size());
  if (Contents->Owner() != form) form->InsertComponent(Contents);
  Contents->SetParent(Container);
  // Widened to its texts as far as the work area leaves room beside the
  // form's own frame around the container.
  const TRect work = Screen()->WorkAreaRect();
  const int32_t frame = form->Width() - Container->ClientWidth();
  FitLayoutContents(Contents, std::max(Contents->Width(), work.Right - work.Left - frame));
  if (Container->ClientWidth() < Contents->Width())
    form->SetWidth(form->Width() + Contents->Width() - Container->ClientWidth());
  form->SetHeight(Contents->Height() + form->Height() - Container->Height());
  if (auto* f = As<TForm>(form)) f->SetPosition(poMainFormCenter);
  Contents->SetAlign(alClient);
}

void PrepareFormWindow(TForm* Form) { SendEvent(GetAppEventList(), kEvPrepareFormWindow, Form); }

void MakeFormDockable(TCustomForm* Form) {
  auto* form = As<TForm>(Form);
  if (form == nullptr) throw EInvalidCast();
  form->SetResizeFlags(form->GetResizeFlags() & ~kResizeToContent);
  form->SetPopupMode(pmExplicit);
  form->SetBorderIcons(form->BorderIcons() & ~(1 << biMinimize));
  form->SetDragMode(dmAutomatic);
  form->SetDragKind(dkDock);
}
