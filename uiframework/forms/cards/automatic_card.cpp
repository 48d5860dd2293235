#include "uiframework/forms/cards/automatic_card.h"

#include <algorithm>

#include "platform/rtl/exception.h"
#include "platform/widgets/extctrls.h"
#include "uiframework/forms/control_arrange.h"
#include "uiframework/forms/sections/auto_sections.h"
#include "uiframework/forms/sections/section_list.h"

namespace {

constexpr int32_t kMinFieldsHeight = 60;
constexpr int32_t kSplitterHeight = 4;
// Room kept below the fields, above and below.
constexpr int32_t kBottomRoom = 4 + 4;

TScrollBox* PlainScrollBox(TComponent* Owner, TWinControl* Parent) {
  auto* box = new TScrollBox(Owner);
  box->SetParent(Parent);
  box->SetAlign(alClient);
  box->SetSingleBorder(false);
  return box;
}

}  // namespace

void BuildAutomaticCard(tCommonViewEditForm* Card) {
  TScrollBox* outer = PlainScrollBox(Card, Card->WorkSpace);
  Card->SetWidth(kAutoCardWidth);
  TScrollBox* fields = PlainScrollBox(Card, outer);
  // The detail tables of the card's table become its sections.
  auto* sections = new TSectionList(Card);
  sections->SetParent(outer);
  sections->SetDataSource(Card->DataSource);
  sections->SetWidth(Card->ClientWidth());
  sections->SetName(kMainSectionListName);
  if (!AutoCreateSections(sections, false)) FreeAndNil(sections);
  // The fields are arranged to the box's width before the boxes are laid
  // out on screen.
  fields->SetBounds(0, 0, outer->ClientWidth(), outer->ClientHeight());
  fields->Constraints()->SetMinHeight(kMinFieldsHeight);
  // Room is kept for the fields box's vertical scroll bar, so that a card
  // made smaller later scrolls down, never sideways. The area starts with
  // no height: the result is what the fields take.
  const int32_t scrollBar = Screen()->SystemMetric(smVScrollWidth);
  const int32_t widthLimit = outer->ClientWidth() - scrollBar;
  TArrangeParams params = TArrangeParams::Create(TRect{0, 0, widthLimit, 0});
  params.WidthLimit = widthLimit;
  const TRect used = ArrangeEditableDBFields(Card->DataSource, Card, fields, params);
  const int32_t usedWidth = used.Right - used.Left;
  if (usedWidth <= 0 || used.Bottom <= used.Top) throw EAbort("");
  const int32_t width =
      std::min(Card->Width(), Card->Width() - (fields->ClientWidth() - scrollBar) + usedWidth);
  int32_t usedBottom = used.Bottom;
  if (sections != nullptr) {
    // The list below the fields, shortened to stay on the work area.
    sections->SetTop(usedBottom);
    const TRect area = Screen()->WorkAreaRect();
    const int32_t available =
        (area.Bottom - area.Top) - (Card->Height() - outer->Height()) - kBottomRoom;
    const int32_t bottom = sections->Top() + sections->Height();
    if (bottom > available) {
      const int32_t shorter = sections->Height() - (bottom - available);
      if (usedBottom - shorter < kMinFieldsHeight) sections->SetHeight(shorter);
    }
    usedBottom = sections->Top() + sections->Height() + kBottomRoom / 2;
    sections->SetAlign(alBottom);
    sections->Constraints()->SetMinHeight(kMinFieldsHeight);
    auto* splitter = new TSplitter(Card);
    splitter->SetParent(outer);
    splitter->SetAlign(alBottom);
    splitter->SetHeight(kSplitterHeight);
    splitter->SetMinSize(kMinFieldsHeight);
  }
  const int32_t wanted = usedBottom - outer->Height() + Card->Height() + kBottomRoom;
  const int32_t height = std::min(wanted, kAutoCardMaxHeight);
  if (sections != nullptr && height == kAutoCardMaxHeight)
    sections->SetHeight(std::max(kMinFieldsHeight, sections->Height() - (wanted - height)));
  // The contents take the box's present size; the card's own measures
  // come after, and the box, aligned to the client by then, follows them.
  Card->SetContents(outer);
  Card->SetBounds(Card->Left(), Card->Top(), width, height);
}
