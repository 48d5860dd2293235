#include "app/common/send_state_limits.h"

#include "core/dates/sdate.h"
#include "uiframework/datasets/request_text.h"

namespace sendlimits {

std::string InSlice(const TKeySlice* Slice) {
  return Slice == nullptr ? std::string()
                          : GetSelectStr(Slice->Key, slInRange, Slice->Lo, Slice->Hi);
}

std::string And(const std::string& Limits, const TKeySlice* Slice) {
  return GetListSelects(opAnd, false, InSlice(Slice) + Limits);
}
std::string Not(const std::string& Limits, const TKeySlice* Slice) {
  return GetListSelects(opAnd, true, InSlice(Slice) + Limits);
}
std::string Or(const std::string& Limits) { return GetListSelects(opOr, false, Limits); }

std::string NotBlocked() { return GetSelectStr("КодБлок", slEqual, 0); }
std::string EmptyDate(const char* Field) { return GetSelectStrByDate(Field, slEqual, SDate(0)); }
std::string EmptyText(const char* Field) { return GetSelectStr(Field, slEqual, ""); }

namespace {

// Limits on the rows of Table that a link row holding Field points to, as a
// group starting from the rows the slice's link rows reach.
std::string FromLinks(const TRegistrationLinks& R, const char* Table, const char* Field,
                      const std::string& Limits, const TKeySlice& Slice) {
  const std::string path = GetTransferInfo({R.Links, Field, Field, Table});
  const std::string reached = GetSelectStr(Slice.Key, slInRange, Slice.Lo, Slice.Hi,
                                           GetTransferInfo({Table, Field, Field, R.Links}));
  return GetListSelects(opAnd, false, reached + Limits, path);
}

}  // namespace

std::string LinkOfType(const TRegistrationLinks& R, int32_t Type, const TKeySlice* Slice) {
  if (Slice == nullptr)
    return GetSelectStr("ТипВыгруз", slEqual, Type,
                        GetTransferInfo({R.Links, "КодПроток", "КодПроток", "PROTOCOL"}));
  return FromLinks(R, "PROTOCOL", "КодПроток", GetSelectStr("ТипВыгруз", slEqual, Type), *Slice);
}
std::string LinkAnswered(const TRegistrationLinks& R, const TKeySlice* Slice) {
  if (Slice == nullptr)
    return GetSelectStr(R.Record, slNotEqual, 0,
                        GetTransferInfo({R.Links, R.Record, R.Record, R.Answers}));
  return FromLinks(R, R.Answers, R.Record, GetSelectStr(R.Record, slNotEqual, 0), *Slice);
}
std::string LinkAnsweredWith(const TRegistrationLinks& R, int32_t Loaded, const TKeySlice* Slice) {
  if (Slice == nullptr)
    return GetSelectStr("КодЗагруз", slEqual, Loaded,
                        GetTransferInfo({R.Links, R.Record, R.Record, R.Answers}));
  return FromLinks(R, R.Answers, R.Record, GetSelectStr("КодЗагруз", slEqual, Loaded), *Slice);
}
std::string HasLink(const TRegistrationLinks& R, const std::string& LinkLimits,
                    const TKeySlice* Slice) {
  return GetListSelects(opAnd, false, InSlice(Slice) + LinkLimits,
                        GetTransferInfo({R.Table, R.Key, R.Key, R.Links}));
}
std::string Sent(const TRegistrationLinks& R, int32_t Type, const TKeySlice* Slice) {
  return HasLink(R, LinkOfType(R, Type, Slice), Slice);
}

std::string NotSentRegistry(const TKeySlice* Slice) {
  // A correction waits while its reason is filled in and no correction was
  // sent; a registration, until it was sent once.
  const TRegistrationLinks& r = kRegistry;
  return NotBlocked() + EmptyText("КодУбытТер") +
         Or(And(Not(Sent(r, kExportEditRegistry, Slice), Slice) +
                    Not(EmptyText("ПричинаИзм"), Slice),
                Slice) +
            Not(Sent(r, kExportRegistry, Slice), Slice));
}
std::string NotSentUnreg(const TKeySlice* Slice) {
  return NotBlocked() + Not(EmptyDate("ДатаУбытия"), Slice) + EmptyText("КодУбытТер") +
         Not(Sent(kRegistry, kExportUnreg, Slice), Slice);
}
std::string NotSentRegRF(const TKeySlice* Slice) {
  return NotBlocked() + EmptyText("КодРегТер") + Not(Sent(kRegRF, kExportRegRF, Slice), Slice);
}

// A send waits for its answer while its link row has no processing date.
std::string UnansweredRegistry(const TKeySlice* Slice) {
  const TRegistrationLinks& r = kRegistry;
  return NotBlocked() + EmptyText("КодРегТер") +
         HasLink(
             r,
             Or(LinkOfType(r, kExportRegistry, Slice) + LinkOfType(r, kExportEditRegistry, Slice)) +
                 EmptyDate("ДатаОбраб"),
             Slice);
}
std::string UnansweredUnreg(const TKeySlice* Slice) {
  const TRegistrationLinks& r = kRegistry;
  return NotBlocked() + EmptyText("КодУбытТер") +
         HasLink(r,
                 LinkOfType(r, kExportUnreg, Slice) + EmptyDate("ДатаОбраб") +
                     Not(LinkAnswered(r, Slice), Slice),
                 Slice);
}
std::string UnansweredRegRF(const TKeySlice* Slice) {
  const TRegistrationLinks& r = kRegRF;
  return NotBlocked() + EmptyText("КодРегТер") +
         HasLink(r,
                 LinkOfType(r, kExportRegRF, Slice) + EmptyDate("ДатаОбраб") +
                     Not(LinkAnswered(r, Slice), Slice),
                 Slice);
}

std::string WaitingRegistry() {
  return Or(And(NotSentRegistry()) + And(NotSentUnreg()) + And(UnansweredRegistry()) +
            And(UnansweredUnreg()));
}
std::string WaitingRegRF() { return Or(And(NotSentRegRF()) + And(UnansweredRegRF())); }

}  // namespace sendlimits
