// Codifiers: tables whose records form a tree addressed by hierarchical
// codes (one byte per level). A service byte in every record says whether
// the record is a leaf or an owner and at which level it lies; the table
// object `tCode` keeps it right when records are added or deleted, selects
// subordinates and heirs of a code, and can check and repair the whole
// table. `tCodeHandler` makes such table objects; the handler factory puts
// itself in front of CGetHandler at load.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dblayer/tables/ks_handler.h"
#include "dblayer/tables/tab_select.h"
#include "descriptions/schema/sub_schema.h"

// Service signs: a leaf at level n (0..126) is n; an owner at level 0 is
// 127, at level n >= 1 it is 255 - n.
uint8_t sgSet(int level, bool owner);
int sgLevel(uint8_t sign);
bool sgIsOwner(uint8_t sign);

// Kind 4, or a service field and a unique key field of the code type.
bool IsCodeSub(const TSubSchema* table);

// The heirs of `code` (of the code field's length) on `table`, by a key
// range on `codeField`, combined by `op`; with `includeNode` the code itself
// too.
void GetHeirs(TTabSelect1* table, int16_t codeField, lOperation op, bool includeNode,
              const uint8_t* code);

// Subordinate flags.
inline constexpr uint8_t kSubLeaves = 1;     // leaves only
inline constexpr uint8_t kSubNextLevel = 2;  // the next level only
inline constexpr uint8_t kSubWithNode = 4;   // the node itself too

class tCode : public tTabSelect {
  KALO_CLASS(tCode, tTabSelect)
 public:
  // The record must have a code field and a service field (EError
  // otherwise; the caller keeps the record then).
  tCode(tIARecord* record, tKsTable handle);
  // False when `record` lacks either field.
  static bool FindFields(tIARecord* record, int16_t& codeField, int16_t& serviceField);

  int16_t CodeNumber() const { return codeField_; }
  int16_t ServiceNumber() const { return serviceField_; }
  std::string CodeName() const;
  std::string ServiceName() const;
  int CodeLength() const { return codeLength_; }

  void Subordinate(lOperation op, uint8_t flags, const uint8_t* code);
  // Adds the buffer with the sign of a leaf and marks its owner, in one
  // transaction; the new record number.
  int32_t AddDomain() override;
  int WhatData() override { return 4; }
  // Moves the record's subtree when its code changed (MoveSubtree), then
  // writes the buffer. A move refused without an error raises EError.
  void EditDomain(int32_t position) override;
  // Deletes a leaf (owners are refused) and turns an owner left without
  // subordinates into a leaf.
  void DoAbsDeleteRec(int32_t recNo) override;
  // Puts the right sign on the record of `code` (of its owner with
  // `ofOwner`): kind 2 owner, 1 leaf, 0 as its subtree says. A missing
  // record (other than the root) raises EError.
  bool FreshCSB(const uint8_t* code, bool ofOwner, int kind);

 private:
  std::vector<uint8_t> CurrentCode();
  int16_t codeField_ = 0;
  int16_t serviceField_ = 0;
  int codeLength_ = 0;
};

// When the code in `table`'s buffer differs from the stored code of
// record `recNo`, moves the record's subtree there: the siblings from the
// new place on shift up by one at its level, the signs of the old and new
// owners are refreshed, all in one transaction. True when the edit may go
// on; false when the subtree's depth cannot be measured. A missing owner,
// too deep a subtree or a full level raise EError.
bool MoveSubtree(tCode* table, int32_t recNo);

// Renumbers the codes of `table`'s codifier densely (siblings 1, 2, 3 ...
// in code order under their owner's new code) through the temporary table
// "$$$code", which is dropped again in every case. A table that is not a
// codifier, or whose code field is a main key, is refused with EError.
void DefragCodes(tCode* table);
// The records the last DefragCodes wrote to its temporary table.
int32_t LastDefragCount();

// Checks and repairs the signs of every record; `count` := the number of
// records repaired. `progress` (may be empty) gets i / total after each row.
void SafetyCheck(tCode* table, const std::function<void(double)>& progress, int32_t& count);

class tCodeHandler : public TKsHandler {
  KALO_CLASS(tCodeHandler, TKsHandler)
 public:
  using TKsHandler::TKsHandler;
  tTable* InitTable(tIARecord* record) override;
};
