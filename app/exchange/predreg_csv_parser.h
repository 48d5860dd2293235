// The pre-registration CSV line: one registration a line, 95 fields
// separated by ";" without quoting, coded values in the codes of the state
// system "Территория". A line is a record only when it is at least 96
// characters long and starts with "0;" or "1;"; anything else (headers,
// empty lines) is skipped without a word.
//
// TPredRegCSVParser turns one record into one "PREDREG" record: texts,
// dates ("dd.mm.yyyy", optionally with a time), whole numbers and codes
// translated through TTerritoryDictionaryCache. A column that does not
// convert never stops the line: it becomes a message of the line. The two
// addresses of a line (nine columns each) are found among the decomposed
// addresses ("ТипАдреса" 2 with their "A_N_FIAS" texts) or created. Every
// value of the file reaches the database as a field value or a quoted
// request value, never as request text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/exchange/territory_dictionary_cache.h"
#include "core/bus/sbase_class.h"
#include "platform/rtl/variant.h"

class TCustomConnection;
class TDataSet;

inline constexpr int32_t kPredRegCSVFieldCount = 95;
// The state a line with the mark "0" and no citizenship gets: the Russian
// Federation.
inline constexpr int32_t kPredRegCSVDefaultState = 172;

// True for a line that holds a record (see above).
bool IsPredRegCSVRecord(const std::string& Line);
// The fields of a record line: split at every ";", cut or padded to
// kPredRegCSVFieldCount, each trimmed and upper-cased. Field n is [n - 1].
std::vector<std::string> SplitPredRegCSVLine(const std::string& Line);

// The two house modifiers a CSV address may carry: the values of modifier
// types 1 and 3 (empty: none of that type).
class THousingModifiers : public TSBaseClass {
  KALO_CLASS(THousingModifiers, TSBaseClass)
 public:
  THousingModifiers(std::string Type1, std::string Type3)
      : type1_(std::move(Type1)), type3_(std::move(Type3)) {}

  bool Empty() const { return type1_.empty() && type3_.empty(); }
  const std::string& Type1() const { return type1_; }
  const std::string& Type3() const { return type3_; }

 private:
  std::string type1_;
  std::string type3_;
};

// Raised by ParseLine, while new addresses may not be made, at the first
// address of the line that no record holds yet; the line has written
// nothing.
struct TPredRegCSVNewAddressNeeded {};

class TPredRegCSVParser : public TSBaseClass {
  KALO_CLASS(TPredRegCSVParser, TSBaseClass)
 public:
  // Connection must outlive the parser; the dictionary cache is read now.
  // RegistrationAddress is the "ADDRESS" key every pre-registration gets as
  // "Адрес М/П" (empty or null: none).
  TPredRegCSVParser(TCustomConnection* Connection, const Variant& RegistrationAddress);
  ~TPredRegCSVParser() override;

  // Creates the pre-registration of a record line and returns its
  // "КодПредРег"; an empty Variant when the line gives none (no
  // citizenship and the mark "1"). Messages() then holds the texts of the
  // columns that could not be used. Addresses are found or made for every
  // record, also for one that is dropped. A failed post of the
  // pre-registration, or any failure while the row is filled, cancels it
  // and passes on.
  Variant ParseLine(const std::string& Line);
  // Whether ParseLine may make the addresses it does not find (by default
  // it may); when not, it raises TPredRegCSVNewAddressNeeded instead.
  void SetMakeAddresses(bool Make) { makeAddresses_ = Make; }
  // The person of the last line for the log ("" when it cannot be told).
  std::string DescribePerson() const;

  const std::vector<std::string>& Messages() const { return messages_; }
  // " - <message>;" lines, the final ";" and line break left out.
  std::string MessageList() const;

 private:
  const std::string& Column(int32_t N) const { return fields_[N - 1]; }
  // Whether the database can hold the column's text; else a message.
  bool Storable(int32_t Column);
  void SetText(int32_t Column, const char* Field);
  // Whether a non-empty column was Parsed; else the message of its Kind.
  bool Recognised(int32_t Column, const char* Kind, bool Parsed);
  void SetDate(int32_t Column, const char* Field);
  void SetNumber(int32_t Column, const char* Field);
  // TextField: where an unknown code goes instead of a message (or none).
  void SetDict(int32_t Column, const char* Field, const char* Table,
               const char* TextField = nullptr);
  void SetProfession(int32_t Column, const char* Field);
  // Fills the pending row from the line's columns.
  void FillColumns();
  // The nine address columns from First on into Field.
  void SetAddress(int32_t First, const char* Field);
  Variant FindAddress(const std::vector<std::string>& Texts, int32_t House,
                      const std::string& Letter, int32_t Apartment,
                      const THousingModifiers& Modifiers) const;
  Variant CreateAddress(const std::vector<std::string>& Texts, int32_t House,
                        const std::string& Letter, int32_t Apartment,
                        const THousingModifiers& Modifiers) const;

  TCustomConnection* connection_;
  Variant registrationAddress_;
  Owned<TTerritoryDictionaryCache> cache_;
  std::vector<std::string> fields_;
  std::vector<std::string> messages_;
  bool makeAddresses_ = true;
  TDataSet* row_ = nullptr;  // while a line is parsed
};
