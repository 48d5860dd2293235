#include "app/common/send_state_limits.h"

#include "core/dates/sdate.h"
#include "uiframework/datasets/request_text.h"

namespace sendlimits {

std::string And(const std::string& Limits) { return GetListSelects(opAnd, false, Limits); }
std::string Not(const std::string& Limits) { return GetListSelects(opAnd, true, Limits); }
std::string Or(const std::string& Limits) { return GetListSelects(opOr, false, Limits); }

std::string NotBlocked() { return GetSelectStr("КодБлок", slEqual, 0); }
std::string EmptyDate(const char* Field) { return GetSelectStrByDate(Field, slEqual, SDate(0)); }
std::string EmptyText(const char* Field) { return GetSelectStr(Field, slEqual, ""); }

std::string LinkOfType(const TRegistrationLinks& R, int32_t Type) {
  return GetSelectStr("ТипВыгруз", slEqual, Type,
                      GetTransferInfo({R.Links, "КодПроток", "КодПроток", "PROTOCOL"}));
}
std::string LinkAnswered(const TRegistrationLinks& R) {
  return GetSelectStr(R.Record, slNotEqual, 0,
                      GetTransferInfo({R.Links, R.Record, R.Record, R.Answers}));
}
std::string LinkAnsweredWith(const TRegistrationLinks& R, int32_t Loaded) {
  return GetSelectStr("КодЗагруз", slEqual, Loaded,
                      GetTransferInfo({R.Links, R.Record, R.Record, R.Answers}));
}
std::string HasLink(const TRegistrationLinks& R, const std::string& LinkLimits) {
  return GetListSelects(opAnd, false, LinkLimits,
                        GetTransferInfo({R.Table, R.Key, R.Key, R.Links}));
}
std::string Sent(const TRegistrationLinks& R, int32_t Type) {
  return HasLink(R, LinkOfType(R, Type));
}

std::string NotSentRegistry() {
  // A correction waits while its reason is filled in and no correction was
  // sent; a registration, until it was sent once.
  return NotBlocked() + EmptyText("КодУбытТер") +
         Or(And(Not(Sent(kRegistry, kExportEditRegistry)) + Not(EmptyText("ПричинаИзм"))) +
            Not(Sent(kRegistry, kExportRegistry)));
}
std::string NotSentUnreg() {
  return NotBlocked() + Not(EmptyDate("ДатаУбытия")) + EmptyText("КодУбытТер") +
         Not(Sent(kRegistry, kExportUnreg));
}
std::string NotSentRegRF() {
  return NotBlocked() + EmptyText("КодРегТер") + Not(Sent(kRegRF, kExportRegRF));
}

// A send waits for its answer while its link row has no processing date.
std::string UnansweredRegistry() {
  return NotBlocked() + EmptyText("КодРегТер") +
         HasLink(kRegistry, Or(LinkOfType(kRegistry, kExportRegistry) +
                               LinkOfType(kRegistry, kExportEditRegistry)) +
                                EmptyDate("ДатаОбраб"));
}
std::string UnansweredUnreg() {
  return NotBlocked() + EmptyText("КодУбытТер") +
         HasLink(kRegistry, LinkOfType(kRegistry, kExportUnreg) + EmptyDate("ДатаОбраб") +
                                Not(LinkAnswered(kRegistry)));
}
std::string UnansweredRegRF() {
  return NotBlocked() + EmptyText("КодРегТер") +
         HasLink(kRegRF, LinkOfType(kRegRF, kExportRegRF) + EmptyDate("ДатаОбраб") +
                             Not(LinkAnswered(kRegRF)));
}

std::string WaitingRegistry() {
  return Or(And(NotSentRegistry()) + And(NotSentUnreg()) + And(UnansweredRegistry()) +
            And(UnansweredUnreg()));
}
std::string WaitingRegRF() { return Or(And(NotSentRegRF()) + And(UnansweredRegRF())); }

}  // namespace sendlimits
