// The house parts and house modifiers of one live address of an imported
// pre-registration: the "housing" elements of "liveAddress" read into the
// "ADDRESS" fields they fill (house number and letter, apartment and its
// letter) and the list of modifiers (building, block, ...) in document
// order, with the test that tells whether a stored address has exactly
// these parts and modifiers.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>

#include "core/bus/sbase_class.h"
#include "guestdomain/common/gst_const.h"
#include "platform/rtl/variant.h"

class TCustomConnection;
class TDataBaseDirCache;
class TDataSet;
class TXmlNode;

inline constexpr int32_t kMaxHousingElements = 8;

class THouseModifiersParser : public TSBaseClass {
  KALO_CLASS(THouseModifiersParser, TSBaseClass)
 public:
  // Both must outlive the parser.
  THouseModifiersParser(TCustomConnection* Connection, TDataBaseDirCache* Cache);

  // Reads the first kMaxHousingElements "housing" children of LiveAddress
  // (more give Warning()). Raises EImportXMLWrongDictType,
  // EImportXMLEmptyAttribute, EImportXMLDictValueNotFound,
  // EImportXMLHousingDuplicate or EImportXMLNotIntAttribute.
  void Parse(const TXmlNode& LiveAddress);

  // The request text of the house parts: every field read equals its value,
  // the field named as "ADDRESS" spells it. Built once. Raises
  // EImportXMLCaseInsensitiveFieldNameNotFound for a field "ADDRESS" lacks
  // and EImportXMLNotIntAttribute for text given to a number field.
  const std::string& AddressConditions();
  // The stored modifiers of the address Key are exactly Modifiers(): for
  // each type, the one value read, or none when none was read.
  bool HasSameModifiers(const Variant& Key) const;
  // Sets every field read, as text, in Address's current record.
  void ApplyFieldValues(TDataSet& Address) const;
  // "<short name>. <value>" of each modifier, joined by ", ".
  std::string ModifiersText() const;

  const THouseNumberModifierDynArray& Modifiers() const { return modifiers_; }
  const std::string& Warning() const { return warning_; }

 private:
  void Collect(const Variant& Key, const std::string& Name, const std::string& Code,
               const std::string& Parent);

  TCustomConnection* connection_;
  TDataBaseDirCache* cache_;
  std::map<std::string, std::string> fields_;
  THouseNumberModifierDynArray modifiers_;
  std::set<std::pair<std::string, std::string>> collected_;
  std::string conditions_;
  bool conditionsBuilt_ = false;
  std::string warning_;
};
