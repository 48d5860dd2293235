// The card of a group of guests: the Russian or the foreign group's data by
// the group's state, as the card opens and as the state changes. The card
// is drawn for a look.
#include "app/cards/group_state_switch.h"

#include <gtest/gtest.h>

#include "descriptions/components/component_utils.h"
#include "platform/widgets/controls.h"
#include "tests/app/cards/person_cards_fixture.h"
#include "tests/support/picture_ink.h"

namespace {

class GroupCard : public PersonCardsTest {
 protected:
  bool Shown(const char* Name) {
    return As<TControl>(TryFindComponentByName(card.form.get(), Name, true))->Visible();
  }
};

TEST_F(GroupCard, TheGroupsStateShowsTheRussianOrTheForeignData) {
  AddRow("V_GRUPP", {{"КодГруппы", 1}, {"НазвГруппы", "Туристы"}, {"КодГос-ва", 172}});
  AddRow("V_GRUPP", {{"КодГруппы", 2}, {"НазвГруппы", "Делегация"}, {"КодГос-ва", 40}});
  Open("V_GRUPP", kGroupLayout, "CardHandlers_V_GRUPP", ROW_MODIFY, 1);
  EXPECT_TRUE(Shown("Panel_Russian"));
  EXPECT_FALSE(Shown("Panel_Foreign"));
  EXPECT_FALSE(Frame("КодКПП")->Visible());
  card->Next();
  EXPECT_FALSE(Shown("Panel_Russian"));
  EXPECT_TRUE(Shown("Panel_Foreign"));
  EXPECT_TRUE(Frame("КодКПП")->Visible());
  QImage image = Draw(card.form.get(), "group_card_foreign.png");
  EXPECT_TRUE(Inked(image, QRect(0, 0, image.width(), image.height() / 2)));
  card->Edit();
  F("КодГос-ва")->SetAsInteger(172);
  EXPECT_TRUE(Shown("Panel_Russian"));
  EXPECT_FALSE(Frame("КодКПП")->Visible());
  Draw(card.form.get(), "group_card_russian.png");
}

TEST_F(GroupCard, ANewGroupWithoutStateIsForeign) {
  Open("V_GRUPP", kGroupLayout, "CardHandlers_V_GRUPP", ROW_INSERT);
  EXPECT_FALSE(Shown("Panel_Russian"));
  EXPECT_TRUE(Shown("Panel_Foreign"));
}

}  // namespace
