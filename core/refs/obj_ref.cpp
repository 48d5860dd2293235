// AssignObjRef and its bookkeeping object.
#include "core/refs/obj_ref.h"

void TObjRef::hnd_FindRef(TComEvent& event) {
  void*& wanted = *static_cast<void**>(event.Data);
  if (wanted == field_) wanted = this;
}

void TObjRef::hnd_ClearRef(TComEvent&) { SetField(nullptr); }

void AssignObjRefTo(TSBaseClass* owner, void* field, TObject* current, TSBaseClass* obj,
                    TObjRefSetter setter) {
  if (current == obj) return;
  void* found = field;
  SendEvent(owner, kEvFindObjRef, &found);
  TObjRef* ref = found != field ? static_cast<TObjRef*>(found) : nullptr;
  if (current != nullptr && ref != nullptr)
    RemoveEventHandler(current, kEvBeforeFree, ref->ClearRefHandler());
  setter(field, nullptr);
  if (obj == nullptr) {
    if (ref != nullptr) FreeObject(ref);
    return;
  }
  if (ref == nullptr) {
    ref = new TObjRef(field, setter);
    InstallEventHandler(owner, kEvFindObjRef, ref->FindRefHandler());
    InstallEventHandler(owner, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(ref));
  }
  setter(field, obj);
  InstallEventHandler(obj, kEvBeforeFree, ref->ClearRefHandler());
}
