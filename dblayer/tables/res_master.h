// Standing restrictions of a selection table: each restrictor is a saved,
// repeatable narrowing of the table's selection; the table's restriction
// master holds them in order and re-applies them all whenever the table
// rebuilds its selection. The kinds of restrictors derive from
// TAbsRestrictor.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/objects/subjects.h"

class TTabSelect1;
class tTable;

// Message mask of a restrictor; bit 0x01 marks one that depends on another
// table (its list table).
inline constexpr uint16_t kMaskRestrictor = 0x80;
inline constexpr uint16_t kMaskRestrictorOnTable = 0x01;

class TAbsRestrictor : public objlib::tSubject {
  KALO_CLASS(TAbsRestrictor, objlib::tSubject)
 public:
  explicit TAbsRestrictor(uint16_t extraMask = 0) : objlib::tSubject(kMaskRestrictor | extraMask) {}
  // Narrows the table's selection.
  virtual void DoRestrict(TTabSelect1* table) = 0;
  // An equal restrictor (the caller's); false when this one cannot be copied.
  virtual bool CopyRestrict(TAbsRestrictor*& copy) = 0;
  // The table the restriction depends on (with mask bit 0x01); nil here.
  virtual tTable* SourceTable() { return nullptr; }
};

class tResMaster : public objlib::tMaster {
  KALO_CLASS(tResMaster, objlib::tMaster)
 public:
  // An empty master of `table` (not owned).
  explicit tResMaster(TTabSelect1* table) : objlib::tMaster(0), Table(table) {}
  ~tResMaster() override { DisposeSubjects(); }

  // Each restrictor's DoRestrict, in order.
  void DoAllRestrict(TTabSelect1* table);
  // copy := a master with a copy of every restrictor (bound to the same
  // table); nil, and false, when one of them cannot be copied.
  bool CopyAllRestrict(tResMaster*& copy);
  std::vector<TAbsRestrictor*> Restrictors() const;

  TTabSelect1* Table;
};
