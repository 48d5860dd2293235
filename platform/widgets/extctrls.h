// Progress bars and scroll boxes.
#pragma once

#include "platform/widgets/controls.h"

class QProgressBar;
class QScrollArea;

class TProgressBar : public TWinControl {
  KALO_CLASS(TProgressBar, TWinControl)
 public:
  TProgressBar() : TProgressBar(nullptr) {}
  explicit TProgressBar(TComponent* AOwner);

  int32_t Min() const;
  void SetMin(int32_t Value);
  int32_t Max() const;
  void SetMax(int32_t Value);
  // Kept within Min and Max.
  int32_t Position() const;
  void SetPosition(int32_t Value);
  int32_t Step() const { return step_; }
  void SetStep(int32_t Value) { step_ = Value; }
  void StepIt() { StepBy(step_); }
  void StepBy(int32_t Delta) { SetPosition(Position() + Delta); }

 private:
  QProgressBar* bar_;
  int32_t step_ = 10;
};

// A panel that scrolls when its controls reach beyond it.
class TScrollBox : public TWinControl {
  KALO_CLASS(TScrollBox, TWinControl)
 public:
  TScrollBox() : TScrollBox(nullptr) {}
  explicit TScrollBox(TComponent* AOwner);

  QWidget* ClientWidget() const override { return inside_; }
  bool HasVertScroll() const override;
  // Scrolls so that the control is in sight.
  void ScrollInView(TControl* AControl);
  // Grows the inside to hold every control.
  void FitInside();
  void Loaded() override;

 protected:
  void ChildAdded(TControl* Child) override;
  void BoundsChanged() override;

 private:
  QScrollArea* area_;
  QWidget* inside_;
};
