// Objects kept as named attributes of other objects, and copying and
// deleting attributes by a part of their names.
//
// The attribute holds the object's address as an integer; a link watches
// both sides, so that no attribute outlives its object: freeing the object
// deletes the attribute, freeing the holder frees the object when the holder
// owns it. Each link acts once and then frees itself.
#pragma once

#include <string>

#include "core/bus/sbase_class.h"

// The object must take part in the bus (a TSBaseClass or an event carrier):
// an object whose end nobody hears would leave a dangling value.
void SetAttrAsObject(TSBaseClass* holder, const std::string& name, TObject* obj, bool owns);
// The object, or nil when the attribute is Null.
TObject* GetAttrAsObject(TSBaseClass* holder, const std::string& name);

// Copies each attribute of `source` whose name contains `filter`
// (case-sensitive; an empty filter copies all) to `dest`, in name order.
void CopyAttributes(TSBaseClass* source, TSBaseClass* dest, const std::string& filter);
// Deletes every attribute whose name contains `filter`; an empty filter
// deletes nothing.
void DeleteAttributes(TSBaseClass* holder, const std::string& filter);
