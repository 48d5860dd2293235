// The sex of a person proposed from the ending of the patronymic when the
// clerk leaves the patronymic and has chosen no sex yet: "…ИЧ", "…ЕВ",
// "…ИН" give the male code, "…НА" the female one. The endings are compared
// as typed, in capitals: a patronymic typed in small letters proposes
// nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/bus/sbase_class.h"

class TComponent;
class TDBEditFrame;

inline constexpr int32_t kMaleSexCode = 1;
inline constexpr int32_t kFemaleSexCode = 2;

class TFHSexByPatronymic : public TSBaseClass {
  KALO_CLASS(TFHSexByPatronymic, TSBaseClass)
 public:
  // Lives as long as both frames.
  TFHSexByPatronymic(TDBEditFrame* PatronymicFrame, TDBEditFrame* SexFrame, int32_t MaleCode,
                     int32_t FemaleCode);

  // The code the trimmed patronymic proposes; 0 for none.
  static int32_t SexByPatronymic(std::string_view Patronymic, int32_t MaleCode, int32_t FemaleCode);

 private:
  void hnd_PatronymicExit(TComEvent& event);

  TDBEditFrame* patronymicFrame_;
  TDBEditFrame* sexFrame_;
  int32_t maleCode_;
  int32_t femaleCode_;
};

// The rule on a person card's "DBEditFrame_Patronymic" and
// "DBEditFrame_SexCode" with codes 1 and 2 (the frames must exist).
void InstallSexByPatronymic(TComponent* Form);
