// Request texts that select registrations by where their notifications
// stand with the state system (not sent yet, sent and not answered), and
// the builders they are made of. The tool bar counts each of these sets
// and the desktop of waiting registrations lists them; both take the texts
// from here so that a count and the list behind it cannot drift apart.
//
// A registration reaches its sends through link rows (one per send, with
// the send's PROTOCOL row) and the answers through the link row's key.
#pragma once

#include <cstdint>
#include <string>

// Export types of the sends: registration, departure, correction of a
// foreign guest; registration of a Russian citizen.
inline constexpr int32_t kExportRegistry = 2;
inline constexpr int32_t kExportUnreg = 3;
inline constexpr int32_t kExportEditRegistry = 5;
inline constexpr int32_t kExportRegRF = 6;

namespace sendlimits {

// A registration table and how its sends are reached.
struct TRegistrationLinks {
  const char* Table;
  const char* Key;     // the registration's key, also in the link table
  const char* Links;   // the link rows of its sends (one per send)
  const char* Record;  // the link row's key, also in the answer table
  const char* Answers;
};
inline constexpr TRegistrationLinks kRegistry{"REGISTRY", "КодРегистр", "REG_PROT", "КодЗаписи",
                                              "TER_ANSW"};
inline constexpr TRegistrationLinks kRegRF{"REG_RF", "КодРегРФ", "REGPR_RF", "КодЗаписРФ",
                                           "ANSW_RF"};

// The registrations whose key lies in [Lo, Hi], for counting a large table
// a piece at a time. Every group of a request built with a slice starts from
// the slice's rows (Key is the registration's key, which the link rows hold
// too), and every step to the sends' and answers' tables from the rows the
// slice's link rows reach, so a slice costs about what its rows cost. Within
// the slice the request selects what it selects without one: a group is
// always taken together with the slice's rows, and a negated group of the
// slice's rows only (not (slice and X)) holds on them exactly where not X
// does. Or groups take no slice (their members carry it).
struct TKeySlice {
  const char* Key;
  int32_t Lo, Hi;
};
// The slice's own limit (empty without one), the first limit of a request.
std::string InSlice(const TKeySlice* Slice);

// Limits is a concatenation of limits; these group them: all hold, not all
// hold, any holds.
std::string And(const std::string& Limits, const TKeySlice* Slice = nullptr);
std::string Not(const std::string& Limits, const TKeySlice* Slice = nullptr);
std::string Or(const std::string& Limits);

std::string NotBlocked();
std::string EmptyDate(const char* Field);
std::string EmptyText(const char* Field);

// Limits of a link row of R: its send is of export Type; it has an answer;
// it has an answer whose "КодЗагруз" is Loaded.
std::string LinkOfType(const TRegistrationLinks& R, int32_t Type, const TKeySlice* Slice = nullptr);
std::string LinkAnswered(const TRegistrationLinks& R, const TKeySlice* Slice = nullptr);
std::string LinkAnsweredWith(const TRegistrationLinks& R, int32_t Loaded,
                             const TKeySlice* Slice = nullptr);
// A link row of the registration satisfies all of LinkLimits.
std::string HasLink(const TRegistrationLinks& R, const std::string& LinkLimits,
                    const TKeySlice* Slice = nullptr);
// A send of export Type is reached from the registration.
std::string Sent(const TRegistrationLinks& R, int32_t Type, const TKeySlice* Slice = nullptr);

// Not sent yet: a foreign guest's registration (or its correction), a
// foreign guest's departure, a Russian citizen's registration.
std::string NotSentRegistry(const TKeySlice* Slice = nullptr);
std::string NotSentUnreg(const TKeySlice* Slice = nullptr);
std::string NotSentRegRF(const TKeySlice* Slice = nullptr);
// Sent and not answered yet, the same three.
std::string UnansweredRegistry(const TKeySlice* Slice = nullptr);
std::string UnansweredUnreg(const TKeySlice* Slice = nullptr);
std::string UnansweredRegRF(const TKeySlice* Slice = nullptr);

// What the next export sends again: the records of REGISTRY, and of
// REG_RF, that one of the sets above of their table holds.
std::string WaitingRegistry();
std::string WaitingRegRF();

}  // namespace sendlimits
