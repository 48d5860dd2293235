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

// Limits is a concatenation of limits; these group them: all hold, not all
// hold, any holds.
std::string And(const std::string& Limits);
std::string Not(const std::string& Limits);
std::string Or(const std::string& Limits);

std::string NotBlocked();
std::string EmptyDate(const char* Field);
std::string EmptyText(const char* Field);

// Limits of a link row of R: its send is of export Type; it has an answer;
// it has an answer whose "КодЗагруз" is Loaded.
std::string LinkOfType(const TRegistrationLinks& R, int32_t Type);
std::string LinkAnswered(const TRegistrationLinks& R);
std::string LinkAnsweredWith(const TRegistrationLinks& R, int32_t Loaded);
// A link row of the registration satisfies all of LinkLimits.
std::string HasLink(const TRegistrationLinks& R, const std::string& LinkLimits);
// A send of export Type is reached from the registration.
std::string Sent(const TRegistrationLinks& R, int32_t Type);

// Not sent yet: a foreign guest's registration (or its correction), a
// foreign guest's departure, a Russian citizen's registration.
std::string NotSentRegistry();
std::string NotSentUnreg();
std::string NotSentRegRF();
// Sent and not answered yet, the same three.
std::string UnansweredRegistry();
std::string UnansweredUnreg();
std::string UnansweredRegRF();

// What the next export sends again: the records of REGISTRY, and of
// REG_RF, that one of the sets above of their table holds.
std::string WaitingRegistry();
std::string WaitingRegRF();

}  // namespace sendlimits
