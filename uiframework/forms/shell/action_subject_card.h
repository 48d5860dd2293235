// The record card of an action subject ("RTSUBJ"): the kind of action
// objects it acts on ("ВидОбДств") is fixed once objects are bound to it in
// "RTOBJSBJ", the list of those objects is read-only when the card is, and
// a post is refused while a bound object is of another kind. No card of
// the framework uses it; a program's card of subjects may.
#pragma once

#include <cstdint>
#include <vector>

#include "uiframework/forms/cards/card_handler.h"

class TDBEditFrame;
class TTableBrowser;

inline constexpr char _SActionSubjectKindMismatch[] =
    "Один или несколько указанных объекта действия не соответствуют типу, указанному для этого "
    "субъекта действия.";

// Binds "DBEditFrame_ActionObjectType" and "TableBrowser_ActionObjects" by
// name (a missing one raises EFindComponentByName_NotFound), judges them on
// creation and on every scroll, and dies with the card. The refusal is an
// ESException raised before the post.
class TFHActionSubject : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHActionSubject, TCommonViewEditFormHandler)
 public:
  explicit TFHActionSubject(tCommonViewEditForm* Form);

 private:
  // The object kind of every action object bound to the card's subject.
  std::vector<int32_t> BoundObjectKinds();
  void Update();
  void hnd_AfterScroll(TComEvent& Event);
  void hnd_BeforePost(TComEvent& Event);

  TDBEditFrame* objectType_;
  TTableBrowser* objects_;
};
