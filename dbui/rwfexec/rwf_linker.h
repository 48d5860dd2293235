// `tRwfLinker`: ties a sub-report's executor to the node of the main report
// whose field runs it. The sub-report's outside-set nodes (0x10) on the same
// table as that node read only its records: in row mode the node's current
// record, in set mode the node's whole set. One linker serves a sub-report
// executor for all its runs; each binding moves it to the node and mode of
// that run. It frees itself with the node or the sub executor.
#pragma once

#include <string_view>
#include <vector>

#include "lib/objects/sobject.h"

class TComEvent;
class tFDItemDS;
class tMAB;
class tRWFExec;

// On a sub executor: is there a linker? A linker answers with itself after
// moving to Parent and SetMode.
inline constexpr std::string_view kEvFindLinker = "5DLK3BSF7";
struct tEvent_FindLinker {
  tFDItemDS* Parent = nullptr;
  bool SetMode = false;
  objlib::tSObject* Linker = nullptr;
};

// Binds Sub to Parent: an existing linker of Sub moves, else a new one is
// made (it frees itself).
void LinkSubReport(tFDItemDS* Parent, tRWFExec* Sub, bool SetMode);

class tRwfLinker : public objlib::tSObject {
  KALO_CLASS(tRwfLinker, objlib::tSObject)
 public:
  tRwfLinker(tFDItemDS* Parent, tRWFExec* Sub, bool SetMode);
  ~tRwfLinker() override;

 private:
  void hnd_Find(TComEvent& event);
  void hnd_RunStart(TComEvent& event);
  void hnd_Filtered(TComEvent& event);
  void hnd_Free(TComEvent& event);
  void hnd_Gone(TComEvent& event);
  void Watch(bool install);
  void Unhook(tFDItemDS* item);
  // The parent's records as the relation (made while none is held).
  tMAB* Relation();
  void DropRelation();

  tFDItemDS* parent_;
  tRWFExec* sub_;
  bool setMode_;
  tMAB* relation_ = nullptr;  // owned
  std::vector<tFDItemDS*> hooked_;
};
