#include "uiframework/forms/controls/sgroup_box.h"

#include "platform/widgets/widget_classes.h"

TSGroupBox::TSGroupBox(TComponent* AOwner) : TGroupBox(AOwner), captionFont_(MakeOwned<TFont>()) {
  captionFont_->OnChange = TNotifyEvent::Bind<&TSGroupBox::CaptionFontChanged>(this);
  InstallEventHandler(this, kEvControlScale, TComEventHandler::Bind<&TSGroupBox::hnd_Scale>(this));
  CaptionFontChanged(this);
}

void TSGroupBox::CaptionFontChanged(TObject*) { SetTitleFont(captionFont_.get()); }

void TSGroupBox::hnd_Scale(TComEvent& event) {
  PassEvent(event);
  auto* d = static_cast<TEvent_Control_Scale*>(event.Data);
  if (d->M == d->D || d->D == 0) return;
  captionFont_->SetSize(MulDivRound(captionFont_->Size(), d->M, d->D));
}

KALO_PUBLISHED(TSGroupBox) {
  p.Property("CaptionFont", &TSGroupBox::CaptionFont, &TSGroupBox::SetCaptionFont);
}

KALO_WIDGET_CLASS(TSGroupBox);
