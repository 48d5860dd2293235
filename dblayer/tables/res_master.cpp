/*
 * Filters the master's subject list down to its restrictors, and runs or copies the restrictions
 * through that list.
 */
#include "dblayer/tables/res_master.h"

#include "platform/rtl/object.h"

std::vector<TAbsRestrictor*> tResMaster::Restrictors() const {
  std::vector<TAbsRestrictor*> out;
  objlib::tCollection* list = Subjects();
  for (int16_t i = 0; list != nullptr && i < list->Count(); ++i) {
    if (auto* r = dynamic_cast<TAbsRestrictor*>(static_cast<objlib::tSubject*>(list->At(i)))) out.push_back(r);
  }
  return out;
}

void tResMaster::DoAllRestrict(TTabSelect1* table) {
  for (TAbsRestrictor* r : Restrictors()) r->DoRestrict(table);
}

bool tResMaster::CopyAllRestrict(tResMaster*& copy) {
  // Held by an owner until each copy is made: a refusal half way frees the partial master with the
  // copies already inserted.
  Owned<tResMaster> made = MakeOwned<tResMaster>(Table);
  for (TAbsRestrictor* r : Restrictors()) {
    TAbsRestrictor* one = nullptr;
    if (!r->CopyRestrict(one)) {
      copy = nullptr;
      return false;
    }
    made->Insert(one);
  }
  copy = made.release();
  return true;
}
