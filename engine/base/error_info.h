// The last-error record of an engine context and the informational texts that
// long operations leave for the caller.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>

#include "engine/base/status.h"
#include "platform/rtl/object.h"

// The engine's last error, copied out whole to API callers.
struct tErrorInfo {
  int16_t Operation = 0;   // failed file operation (kFileOp...), 0: none, -1: user break
  int16_t ErrorClass = 0;  // kErrorClass...
  int16_t OsCode = 0;      // system error code; 37 user break, 38 unexpected end of file
  std::string FileName;
  std::string ErrorName;      // table or file the last failure concerns
  std::string InfoText;       // accumulated informational texts
  std::string ExceptionText;  // message of the last exception caught in the engine
};

// File operations of the error record.
enum : int16_t {
  kFileOpSeek = 1,
  kFileOpRead = 2,
  kFileOpWrite = 3,
  kFileOpCreate = 4,
  kFileOpDelete = 5,
  kFileOpOpen = 6,
  kFileOpClose = 7,
  kFileOpFlush = 8,
  kFileOpRename = 9,
  kFileOpMakeDir = 10,
  kFileOpLock = 11,
  kFileOpUnlock = 12,
  kFileOpFreeSpace = 13,
  kFileOpClusterSize = 14,
  kFileOpFileSize = 15,
  kFileOpCache = 16,
};

// Error classes.
enum : int16_t {
  kErrorClassUserBreak = 1,
  kErrorClassBusy = 2,  // access, sharing, lock or network conflict: worth a retry
  kErrorClassEndOfFile = 3,
  kErrorClassExhausted = 4,  // memory, handles or disk space
  kErrorClassOther = 5,
};

// The engine's own system codes (in the Windows numbering the record keeps).
inline constexpr int16_t kOsCodeUserBreak = 37;
inline constexpr int16_t kOsCodeEndOfFile = 38;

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
