// TResourceFile: a Windows resource file (res_format.h) in memory. Entries
// keep the order and the header bytes they were read with, so a file loaded
// and saved without changes is written byte for byte as it was; new entries
// go to the end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/exception.h"

inline constexpr char _SResFileDamaged[] =
    "Неверный формат файла ресурсов \"%s\": ошибка в записи со смещением %u.";
inline constexpr uint16_t kResAnyLanguage = 65535;

class EResFileError : public Exception {
  KALO_EXCEPTION(EResFileError, Exception)
 public:
  using Exception::Exception;
};

// A type or a name of an entry: a 16-bit number or a UTF-16 text.
struct TResId {
  bool Numeric = true;
  uint16_t Id = 0;
  std::u16string Text;

  static TResId Number(uint16_t id) { return TResId{true, id, {}}; }
  // From 1251 text (every 1251 character has its UTF-16 form).
  static TResId Named(std::string_view name);
  // Numbers equal numbers; texts compare without regard to case.
  bool Matches(const TResId& other) const;
};

class TResourceEntry {
 public:
  const TResId& Type() const { return type_; }
  const TResId& Name() const { return name_; }
  uint16_t Language() const { return language_; }
  // The entry's data; the caller may change it.
  std::string& Data() { return data_; }
  const std::string& Data() const { return data_; }

 private:
  friend class TResourceFile;
  TResId type_, name_;
  uint16_t language_ = 0;
  std::string header_;  // the header bytes as read, or as made for a new entry
  std::string data_;
};

class TResourceFile {
 public:
  // Replaces the entries by those of the file. A missing or unreadable
  // file raises EOSError; a count, size or name that runs past the file
  // or past its entry raises EResFileError _SResFileDamaged.
  void LoadFromFile(const std::string& FileName);
  // The same from bytes; FileName only names them in the error.
  void LoadFromBytes(std::string_view Bytes, const std::string& FileName);
  // Writes the file so that a crash leaves the old file or the new one
  // whole (os::ReplaceFile). EOSError on failure.
  void SaveToFile(const std::string& FileName) const;
  std::string SaveToBytes() const;

  // The first entry of the type and name in the language (kResAnyLanguage:
  // any); nil when none.
  TResourceEntry* FindEntry(const TResId& Type, const TResId& Name, uint16_t Language);
  // A new empty entry at the end.
  TResourceEntry* AddEntry(const TResId& Type, const TResId& Name, uint16_t Language);
  int Count() const { return static_cast<int>(entries_.size()); }
  TResourceEntry* Entry(int Index) { return entries_.at(Index).get(); }

 private:
  std::vector<std::unique_ptr<TResourceEntry>> entries_;
};
