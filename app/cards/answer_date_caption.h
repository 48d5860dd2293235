// The caption of the processing date on the cards of a registration's
// protocol rows: the date of an answer, or of a repeated export when the
// state system never answered that send.
#pragma once

#include <string>

#include "uiframework/forms/cards/card_handler.h"

class TDBEditFrame;

inline constexpr char kAnswerDateField[] = "ДатаОбраб";
inline constexpr char _SAnswerReceived[] = "Ответ получен";
inline constexpr char _SExportedAgain[] = "Данные выгружены повторно";

// The edit frame of "ДатаОбраб" must exist (a contract of the frame
// search). At every record preparation and whenever the dataset opens: an
// empty date, or a PROTOCOL row (by "КодПроток") without "ТипВыгруз",
// shows the frame's own caption; otherwise the export type's answer table
// tells whether an answer came for the row's key (_SAnswerReceived) or not
// (_SExportedAgain).
class TFHChangeAnswerDateCaption : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHChangeAnswerDateCaption, TCommonViewEditFormHandler)
 public:
  explicit TFHChangeAnswerDateCaption(tCommonViewEditForm* Form);
  void UpdateCaption();

 private:
  std::string CaptionForRecord();
  void hnd_Refresh(TComEvent& Event);
  TDBEditFrame* frame_;
  std::string caption_;
};
