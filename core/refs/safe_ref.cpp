// TSafeRef: watching the instance through the bus or the observer registry.
#include "core/refs/safe_ref.h"

#include "core/bus/event_list.h"
#include "core/refs/observers.h"
#include "platform/rtl/format.h"

ESafeRefUnassigned::ESafeRefUnassigned()
    : Exception("Попытка использования неопределённого объекта.") {}

TSafeRef::TSafeRef(TObject* instance, bool owned) { Assign(instance, owned); }

TSafeRef::~TSafeRef() {
  Watch(instance_, false);
  if (owned_) FreeAndNil(instance_);
}

void TSafeRef::Assign(TObject* instance, bool owned) {
  set_Instance(instance);
  owned_ = owned;
}

void TSafeRef::set_Instance(TObject* instance) {
  // Check the new instance before letting the old one go, so a refused
  // instance leaves the reference as it was.
  if (instance != nullptr && EventCarrier(instance) == nullptr &&
      (As<TEventInfo>(instance) != nullptr || As<TEventList>(instance) != nullptr)) {
    throw Exception(Format("Экземпляры класса \"%s\" не могут обрабатываться SafeRef.",
                           instance->ClassName().c_str()));
  }
  Watch(instance_, false);
  instance_ = instance;
  Watch(instance_, true);
}

TObject* TSafeRef::get_Instance() const {
  if (instance_ == nullptr) throw ESafeRefUnassigned();
  return instance_;
}

void TSafeRef::Watch(TObject* obj, bool start) {
  if (obj == nullptr) return;
  if (TSBaseClass* carrier = EventCarrier(obj)) {
    SetupEventHandler(carrier, kEvBeforeFree, FreeHandler(), start);
  } else if (start) {
    RegisterObserver(obj, this);
  } else {
    UnregisterObserver(obj, this);
  }
}

void TSafeRef::hnd_InstanceFree(TComEvent&) {
  TObject* gone = instance_;
  Watch(gone, false);
  instance_ = nullptr;
  SendEvent(this, kEvSafeRefCleared, gone);
}
