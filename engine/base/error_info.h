// The last-error record of an engine context and the informational texts that
// long operations leave for the caller.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>

#include "engine/base/ks_records.h"
#include "engine/base/status.h"
#include "platform/rtl/object.h"

// The name of file operation `operation` (kFileOp...) as messages start
// with it ("Чтение файла: "); empty for any other number.
const char* FileOperationName(int16_t operation);

// One argument of an informational text: a number for %d, a text for %s.
using tInfoArg = std::variant<int64_t, std::string>;

class tDBErrorInfo : public TObject {
  KALO_CLASS(tDBErrorInfo, TObject)
 public:
  const tErrorInfo& Info() const { return info_; }

  // Resets the whole record.
  void Clear() { info_ = tErrorInfo(); }
  // Records a failed file operation and classifies the system code (18, no
  // more files, is recorded as 2, file not found).
  void IoError(const std::string& fileName, int16_t operation, int16_t osCode);
  // = IoError(fileName, kFileOpWrite, kOsCodeUserBreak).
  void SetUserBreak(const std::string& fileName) {
    IoError(fileName, kFileOpWrite, kOsCodeUserBreak);
  }
  void SetErrorName(const std::string& name) { info_.ErrorName = name; }
  // Appends CR LF and informational text number `kind` (0..14) formatted with
  // `args` (each %d or %s takes the next argument) to the information text.
  // An unknown kind appends nothing.
  void InfoMessage(int16_t kind, std::initializer_list<tInfoArg> args);
  // Appends `text` as it is to the information text.
  void AppendInfoText(const std::string& text) { info_.InfoText += text; }
  // Returns the information text and empties it.
  void GetInfoMessage(std::string& s);
  // A reporting hook without effect.
  void ErrorMessage() {}
  // Call inside a catch block: turns the exception being handled into a
  // status and stores its message as the exception text. EKSCException gives
  // minus its code; EDBUserBreak -1 (and marks a user break); EDBFileStream
  // -1 (the file error was recorded before the raise); anything else -110.
  // The exception is first handed to the program log when it asks for it.
  tKsStatus SaveException();

 private:
  tErrorInfo info_;
};

// The informational texts, numbered from 0.
inline constexpr int kInfoTextCount = 15;
extern const char* const kInfoTexts[kInfoTextCount];
