// The run-time model of a report: the report (`tFSCol`, its print lines in
// order), the node tree (`tFDCollection` of `tFDItem`, in pre-order: every
// node is followed by its descendants, the first node is the root) with the
// report parameters, and the print lines (`tFFStr`) of report fields
// (report_fields.h). The stored form is the factory tree of rwf_factories.h
// (rwf_build.h converts); the executor (rwf_exec.h) runs the model.
//
// Texts of the model are code page 866 unless a field says otherwise.
#pragma once

#include <cstdint>
#include <string>

#include "descriptions/db_const.h"
#include "lib/objects/collection.h"
#include "uiframework/reports/report_fields.h"

class tIARecord;
class tFSCol;
class tFDCollection;
class tFDItemDS;
class tFFStrDS;

inline constexpr char kFirstPageAlias[] = "НомПервСтр";
inline constexpr char kCurrentPageAlias[] = "НомТекСтр";
inline constexpr char kFirstPageTitle[] = "Номер первой страницы";
inline constexpr char kCurrentPageTitle[] = "Номер текущей страницы";

// A data node.
class tFDItem : public objlib::tSObject {
  KALO_CLASS(tFDItem, objlib::tSObject)
 public:
  // Takes Path (owned). The link kind starts as slEqual.
  tFDItem(tFDCollection* Collection, tFDItem* Chief, PTransferInfo Path);
  // Frees the path, the request and the sort list.
  ~tFDItem() override;

  // The table of the last path step; nil without one.
  TObject* Table() const;
  // The path's specified name, else the table's long name, else "База
  // данных"; with a name: the name (in 1251) + " : " + that text. In 1251.
  std::string GetVName() const;
  // Steps up the chief chain to the root.
  int Level() const;

  tFDCollection* Collection;
  tFDItem* Chief;
  uint16_t Flags = 0;
  PTransferInfo TransInfo;
  RequestType Link = slEqual;
  TObject* Request = nullptr;  // a root request, owned
  PFieldList SortList = nullptr;
  std::string Name;
  uint16_t RecUsers = 0, SetUsers = 0;
  tFDItemDS* RunItem = nullptr;
};

class tFDCollection : public objlib::tCollection {
  KALO_CLASS(tFDCollection, objlib::tCollection)
 public:
  // Empty.
  tFDCollection();
  // A root node on Table (nfExtUse, a path of one step) and the page fields.
  explicit tFDCollection(TObject* Table);
  ~tFDCollection() override;

  tFDItem* Item(int i) const { return static_cast<tFDItem*>(At(i)); }
  int IndexOfNode(const tFDItem* Node) const;
  // Appends (the collection owns it).
  tFDItem* AddNode(tFDItem* Node);
  // Never the first node. The node's direct children move to its chief
  // (their path: the node's path, then theirs), then the node is freed with
  // what depends on it (tFSCol::FreeNode when the collection has a report).
  void RemoveItem(tFDItem* Node);

  tIARecord* ParamRec() const { return paramRec_; }
  // Takes Record (owned) in place of the current one.
  void SetParamRec(tIARecord* Record);
  // Rebuilds the parameters against Schema (their values converted).
  void ReCreateParamRec(TObject* Schema);
  // Makes sure the parameters hold "НомПервСтр" and "НомТекСтр" (see the
  // implementation); a record holding either is left alone.
  void InsertTechFields();

  bool ParamsPrepared = false;
  tFSCol* Report = nullptr;

 private:
  tIARecord* paramRec_ = nullptr;
};

// A print line.
class tFFStr : public objlib::tCollection {
  KALO_CLASS(tFFStr, objlib::tCollection)
 public:
  tFFStr() : objlib::tCollection(4, 4) {}
  // Every field cloned, owned by the copy.
  tFFStr* Clone() const;

  tARField* Field(int i) const { return static_cast<tARField*>(At(i)); }
  // Appends and owns.
  tARField* AddField(tARField* Field);

  tFFStrKind Kind = vRegStr;
  uint8_t Flags = 0;  // tParaFlagSet
  tFFStrDS* State = nullptr;
};

class tFSCol : public objlib::tCollection {
  KALO_CLASS(tFSCol, objlib::tCollection)
 public:
  // With an empty node collection.
  tFSCol();
  ~tFSCol() override;

  tFFStr* Line(int i) const { return static_cast<tFFStr*>(At(i)); }
  int LineOf(const tARField* Field) const;
  tFFStr* AddLine(tFFStr* Line);
  tFDCollection* Nodes() const { return nodes_; }
  // Takes Nodes (owned) in place of the current collection.
  void SetNodes(tFDCollection* Nodes);

  // The use counters of every node (see the implementation).
  void SetNFlags();
  // Frees Node, its descendants and the fields that stand on them; the
  // weak references to them are cleared.
  void FreeNode(tFDItem* Node);
  // Frees Field and the part values taken from it.
  void FreeField(tARField* Field);
  // Points every part value whose source is gone or outside the report at
  // the first field with the old source's name (without regard to case).
  void RelinkFields();

  uint16_t Flags = 0;
  uint8_t PageSize = 0;
  std::string FileName;
  std::string CommonCode;

 private:
  tFDCollection* nodes_ = nullptr;
};
