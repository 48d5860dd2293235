/*
 * Stores object addresses as integers in named attributes and keeps them in step with the objects'
 * lifetimes. SetAttrAsObject writes the value and creates a link that listens for the end of both
 * holder and object; GetAttrAsObject turns the integer back into a pointer. Copying and deleting
 * by name part work on a list of names taken beforehand.
 */
#include "descriptions/components/object_attributes.h"

#include <cstdint>
#include <vector>

#include "core/bus/bus.h"
#include "core/containers/items_array.h"
#include "core/exceptions/exceptions.h"

namespace {

Variant AddressOf(TObject* obj) {
  return Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(obj)));
}

// The link between a holder and the object of one of its attributes.
class thObjectAttr : public TSBaseClass {
  KALO_CLASS(thObjectAttr, TSBaseClass)
 public:
  thObjectAttr(TSBaseClass* holder, TObject* obj, std::string name, bool owns)
      : holder_(holder), object_(obj), name_(std::move(name)), owns_(owns) {
    InstallEventHandler(holder, kEvBeforeFree,
                        TComEventHandler::Bind<&thObjectAttr::hnd_HolderFree>(this));
    InstallEventHandler(obj, kEvBeforeFree,
                        TComEventHandler::Bind<&thObjectAttr::hnd_ObjectFree>(this));
  }

 private:
  void hnd_HolderFree(TComEvent& event) {
    ++reentrancy_;
    PassEvent(event);
    // Cleared before the object is freed, so the nested hnd_ObjectFree does not touch the
    // attributes of a holder that is going away.
    holder_ = nullptr;
    // Tested after PassEvent, because a handler run there may already have freed the object;
    // hnd_ObjectFree has then set object_ to nil.
    if (owns_ && object_ != nullptr) {
      TObject* obj = object_;
      object_ = nullptr;
      FreeObject(obj);
    }
    Done();
  }

  void hnd_ObjectFree(TComEvent& event) {
    ++reentrancy_;
    PassEvent(event);
    TObject* obj = object_;
    object_ = nullptr;
    // The attribute may have been given another object meanwhile; only the
    // value that still names this object goes.
    if (holder_ != nullptr && obj != nullptr) {
      Variant value = holder_->get_Attr(name_);
      // Example: the attribute held X and was then set to Y. When X goes, the addresses differ and
      // Y's value stays.
      if (!value.IsNull() && value.ToInt64() == AddressOf(obj).ToInt64())
        holder_->DeleteAttr(name_);
    }
    Done();
  }

  // The outermost handler frees the link; a nested one (the owned object
  // freed while the holder goes) leaves that to it.
  void Done() {
    // With an owned object the count runs 1 for the holder, 2 for the object, back to 1, then 0.
    // Members are gone after this, so Done has to be a handler's last step.
    if (--reentrancy_ == 0) FreeObject(this);
  }

  int32_t reentrancy_ = 0;
  TSBaseClass* holder_;
  TObject* object_;
  std::string name_;
  bool owns_;
};

bool Matches(const std::string& name, const std::string& filter) {
  return name.find(filter) != std::string::npos;
}

std::vector<std::string> AttrNames(TSBaseClass* holder) {
  // Names are copied out first, so DeleteAttributes can remove attributes while it loops.
  Owned<TStringItemsArray> list(holder->GetAttrList());
  std::vector<std::string> names;
  for (int i = 0; i < list->Count(); ++i) names.push_back(list->Str(i));
  return names;
}

}  // namespace

void SetAttrAsObject(TSBaseClass* holder, const std::string& name, TObject* obj, bool owns) {
  Contract(obj == nullptr || EventCarrier(obj) != nullptr,
           "Объект без событий нельзя хранить в атрибуте " + name);
  holder->set_Attr(name, AddressOf(obj));
  // The pointer is not kept: the link frees itself through Done.
  new thObjectAttr(holder, obj, name, owns);
}

TObject* GetAttrAsObject(TSBaseClass* holder, const std::string& name) {
  // The name must be one written by SetAttrAsObject, since any integer found here is taken as an
  // address.
  Variant value = holder->get_Attr(name);
  return value.IsNull() ? nullptr
                        : reinterpret_cast<TObject*>(static_cast<intptr_t>(value.ToInt64()));
}

void CopyAttributes(TSBaseClass* source, TSBaseClass* dest, const std::string& filter) {
  for (const std::string& name : AttrNames(source)) {
    if (filter.empty() || Matches(name, filter)) dest->set_Attr(name, source->get_Attr(name));
  }
}

void DeleteAttributes(TSBaseClass* holder, const std::string& filter) {
  // An empty filter is found in every name, so without this return all attributes would be
  // deleted.
  if (filter.empty()) return;
  for (const std::string& name : AttrNames(holder)) {
    if (Matches(name, filter)) holder->DeleteAttr(name);
  }
}
