#include "app/common/form_helpers.h"

#include "platform/widgets/forms.h"

namespace {
constexpr int32_t kCornerGap = 32;
}  // namespace

void PlaceFormAtMainFormCorner(TCustomForm* Form) {
  TCustomForm* main = Application()->MainForm();
  if (main == nullptr) return;
  Form->SetLeft(main->Left() + main->Width() - Form->Width() - kCornerGap);
  Form->SetTop(main->Top() + main->Height() - Form->Height() - kCornerGap);
}
