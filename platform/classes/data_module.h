// `TDataModule`: a root component that holds non-visual components (actions,
// data sources, datasets) and is stored as a component stream of its own.
#pragma once

#include "platform/classes/persistent.h"

class TDataModule : public TComponent {
  KALO_CLASS(TDataModule, TComponent)
 public:
  TDataModule() : TDataModule(nullptr) {}
  explicit TDataModule(TComponent* AOwner) : TComponent(AOwner) {}

  // Its place and size in a designer: kept in streams as "Left", "Top",
  // "Height" and "Width".
  int32_t DesignLeft() const { return designLeft_; }
  int32_t DesignTop() const { return designTop_; }
  int32_t DesignHeight() const { return designHeight_; }
  int32_t DesignWidth() const { return designWidth_; }
  void SetDesignRect(int32_t Left, int32_t Top, int32_t Height, int32_t Width);

  // The owned components that have no parent of their own (the others are
  // written with their parents).
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void DefineProperties(TFiler* Filer) override;

 private:
  void ReadLeft(TReader* Reader);
  void ReadTop(TReader* Reader);
  void ReadHeight(TReader* Reader);
  void ReadWidth(TReader* Reader);
  void WriteLeft(TWriter* Writer);
  void WriteTop(TWriter* Writer);
  void WriteHeight(TWriter* Writer);
  void WriteWidth(TWriter* Writer);

  int32_t designLeft_ = 0;
  int32_t designTop_ = 0;
  int32_t designHeight_ = 0;
  int32_t designWidth_ = 0;
};
