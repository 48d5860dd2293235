// The banded grid's small helpers: lists that carry a label and are counted
// while they live (every list of the banded model is one of them, so that a
// leak shows up by name in GetAIListCounts), and the text helpers of the
// designer's property paths. Nothing here draws; the bitmap cache lives with
// the drawing side (uiframework/forms/reports/banded/).
#pragma once

#include <string>

#include "platform/classes/lists.h"
#include "platform/rtl/variant.h"

// A pointer list with a label naming its user ("TARBand.CellList"). Lives in
// the module's register from construction to destruction.
class TAIList : public TList {
  KALO_CLASS(TAIList, TList)
 public:
  TAIList() : TAIList("") {}
  explicit TAIList(std::string Label);
  ~TAIList() override;
  const std::string& Label() const { return label_; }

 private:
  std::string label_;
};

// A string list with a label, counted like TAIList.
class TAIStringList : public TStringList {
  KALO_CLASS(TAIStringList, TStringList)
 public:
  TAIStringList() : TAIStringList("") {}
  explicit TAIStringList(std::string Label);
  ~TAIStringList() override;
  const std::string& Label() const { return label_; }

 private:
  std::string label_;
};

// "Lists\r\n", a line "<label> = <count>\r\n" per distinct label of the live
// TAILists (labels in ascending order), "StringLists\r\n" and the same for
// the live TAIStringLists.
std::string GetAIListCounts();
// GetAIListCounts in an information box with an OK button.
void ShowAIListCounts();

// The text in upper case (code page 1251 letters included).
std::string Upper(const std::string& S);
// Equal ignoring case.
bool CT(const std::string& A, const std::string& B);
// Clears List; a non-empty S is upper-cased and split at every "."; empty
// parts between dots are skipped, the part after the last dot is always
// added (also when empty).
void StrToPropList(const std::string& S, TStrings& List);
// The items joined with ".".
std::string PropListToStr(const TStrings& List);
// No "." in S: "" and S unchanged; a "." first: S itself and S emptied;
// else S keeps the part before the first "." and the rest is returned.
std::string GetProp(std::string& S);
// S without any "." stays; else every "." goes and the text after the last
// one is dropped.
std::string ExtractFilePathAndNameOnly(const std::string& S);
// "" for an empty or Null variant, else its text.
std::string SafeVarToStr(const Variant& V);
