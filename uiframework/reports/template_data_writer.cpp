/*
 * Writes names and values as text to a single open stream shared by all the routines. Each typed
 * routine turns its value into text and passes it to rtf_Out, which lays out the field; one helper
 * does the writing and turns a stream exception into false. Between rtf_Close and the next
 * rtf_Open every write answers false.
 */
#include "uiframework/reports/template_data_writer.h"

#include "core/dates/date_format.h"
#include "core/dates/sdate.h"
#include "platform/classes/handle_stream.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"

std::unique_ptr<TStream> rtf_outtext;

namespace {

bool Put(const std::string& Text) {
  if (rtf_outtext == nullptr) return false;
  try {
    rtf_outtext->WriteBuffer(Text.data(), static_cast<int32_t>(Text.size()));
    return true;
  } catch (const Exception&) {
    return false;
  }
}

std::string Trimmed(std::string Text) {
  // For a text of blanks alone the search gives npos and this erases everything; the next line
  // then gets npos + 1, which is 0, and erases nothing more.
  Text.erase(0, Text.find_first_not_of(' '));
  Text.erase(Text.find_last_not_of(' ') + 1);
  return Text;
}

}  // namespace

bool rtf_Open(const std::string& FileName) {
  try {
    rtf_outtext = std::make_unique<TFileStream>(FileName, fmCreate);
    return true;
  } catch (const Exception&) {
    // A failed open also drops the file that was open before.
    rtf_outtext.reset();
    return false;
  }
}

bool rtf_Close() {
  if (rtf_outtext == nullptr) return false;
  rtf_outtext.reset();
  return true;
}

bool rtf_LineFeed() { return Put("\r\n"); }

bool rtf_Out(const std::string& Name, const std::string& Value, int Level) {
  const std::string field = Format("|%d:", Level) + Name + ":" + Value;
  // Name "Sum", value "5" and level 2 give "|2:Sum:5" with no line break, so a record's fields run
  // on until rtf_LineFeed.
  return Level == 0 ? Put(field + "\r\n") : Put(field);
}

bool rtf_OutI(const std::string& Name, long long Value, int Level) {
  return rtf_Out(Name, std::to_string(Value), Level);
}

bool rtf_OutR(const std::string& Name, double Value, int Width, int Decimals, int Level) {
  return rtf_Out(Name, Trimmed(Format("%*.*f", Width, Decimals, Value)), Level);
}

bool rtf_OutDT(const std::string& Name, const std::string& Fmt, double DateTime, int Level) {
  const tSDateTime moment = DateTimeToSDateTime(DateTime);
  const std::string text =
      ShownDateText(TimeToTimeString(DateToDateString(Fmt, moment.Date, true), moment.Time));
  return rtf_Out(Name, text, Level);
}
