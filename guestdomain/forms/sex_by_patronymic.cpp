/*
 * Waits for the exit from the patronymic's edit frame, works out a sex code from the text and
 * writes it to the sex field if that is still null. The handler object holds bare pointers to both
 * frames, so it ties its own life to theirs.
 */
#include "guestdomain/forms/sex_by_patronymic.h"

#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "platform/rtl/number_text.h"
#include "uiframework/forms/input/edit_frame.h"

TFHSexByPatronymic::TFHSexByPatronymic(TDBEditFrame* PatronymicFrame, TDBEditFrame* SexFrame,
                                       int32_t MaleCode, int32_t FemaleCode)
    : patronymicFrame_(PatronymicFrame),
      sexFrame_(SexFrame),
      maleCode_(MaleCode),
      femaleCode_(FemaleCode) {
  // Whichever frame is freed first closes this handler, so no later exit event can reach a frame
  // that is gone.
  for (TDBEditFrame* frame : {PatronymicFrame, SexFrame})
    InstallEventHandler(frame, kEvBeforeFree,
                        TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(PatronymicFrame, kEvControlExit,
                      TComEventHandler::Bind<&TFHSexByPatronymic::hnd_PatronymicExit>(this));
}

int32_t TFHSexByPatronymic::SexByPatronymic(std::string_view Patronymic, int32_t MaleCode,
                                            int32_t FemaleCode) {
  // Trimming matters because a trailing space would hide the ending. "ИВАНОВИЧ " gives MaleCode,
  // "ИВАНОВНА" FemaleCode and "ОГЛЫ" 0.
  const std::string name = TrimmedText(Patronymic);
  const auto endsWith = [&](std::string_view ending) { return name.ends_with(ending); };
  if (endsWith("ИЧ") || endsWith("ЕВ") || endsWith("ИН")) return MaleCode;
  if (endsWith("НА")) return FemaleCode;
  return 0;
}

void TFHSexByPatronymic::hnd_PatronymicExit(TComEvent& event) {
  PassEvent(event);
  TField* sex = sexFrame_->Field();
  TField* patronymic = patronymicFrame_->Field();
  // A sex already entered is kept, even when the patronymic suggests the other one.
  if (sex == nullptr || patronymic == nullptr || !sex->IsNull()) return;
  const int32_t code = SexByPatronymic(patronymic->AsString(), maleCode_, femaleCode_);
  if (code == 0) return;
  TDataSet* dataSet = sex->DataSet();
  // A field takes a value only while its dataset is being edited or inserted.
  if (dataSet->State() != dsEdit && dataSet->State() != dsInsert) dataSet->Edit();
  sex->SetAsInteger(code);
}

void InstallSexByPatronymic(TComponent* Form) {
  // The pointer is not kept: the object closes itself when one of the frames is freed.
  new TFHSexByPatronymic(FindComponentOfClass<TDBEditFrame>(Form, "DBEditFrame_Patronymic"),
                         FindComponentOfClass<TDBEditFrame>(Form, "DBEditFrame_SexCode"),
                         kMaleSexCode, kFemaleSexCode);
}
