#include "platform/classes/data_module.h"

#include "platform/classes/filer.h"

void TDataModule::SetDesignRect(int32_t Left, int32_t Top, int32_t Height, int32_t Width) {
  designLeft_ = Left;
  designTop_ = Top;
  designHeight_ = Height;
  designWidth_ = Width;
}

void TDataModule::GetChildren(const TGetChildProc& Proc, TComponent*) {
  for (int i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Components(i);
    if (!c->HasParent()) Proc(c);
  }
}

void TDataModule::DefineProperties(TFiler* Filer) {
  TComponent::DefineProperties(Filer);
  Filer->DefineProperty("Left", TReaderProc::Bind<&TDataModule::ReadLeft>(this),
                        TWriterProc::Bind<&TDataModule::WriteLeft>(this), designLeft_ != 0);
  Filer->DefineProperty("Top", TReaderProc::Bind<&TDataModule::ReadTop>(this),
                        TWriterProc::Bind<&TDataModule::WriteTop>(this), designTop_ != 0);
  Filer->DefineProperty("Height", TReaderProc::Bind<&TDataModule::ReadHeight>(this),
                        TWriterProc::Bind<&TDataModule::WriteHeight>(this), designHeight_ != 0);
  Filer->DefineProperty("Width", TReaderProc::Bind<&TDataModule::ReadWidth>(this),
                        TWriterProc::Bind<&TDataModule::WriteWidth>(this), designWidth_ != 0);
}

void TDataModule::ReadLeft(TReader* Reader) { designLeft_ = Reader->ReadInteger(); }
void TDataModule::ReadTop(TReader* Reader) { designTop_ = Reader->ReadInteger(); }
void TDataModule::ReadHeight(TReader* Reader) { designHeight_ = Reader->ReadInteger(); }
void TDataModule::ReadWidth(TReader* Reader) { designWidth_ = Reader->ReadInteger(); }
void TDataModule::WriteLeft(TWriter* Writer) { Writer->WriteInteger(designLeft_); }
void TDataModule::WriteTop(TWriter* Writer) { Writer->WriteInteger(designTop_); }
void TDataModule::WriteHeight(TWriter* Writer) { Writer->WriteInteger(designHeight_); }
void TDataModule::WriteWidth(TWriter* Writer) { Writer->WriteInteger(designWidth_); }
