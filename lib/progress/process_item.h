// `tProcessItem`: one step of a list of work steps, with a status mark for
// text-mode display.
#pragma once

#include <string>
#include <utility>

#include "lib/objects/collection.h"
#include "lib/objects/sobject.h"

enum tProcessStatus { psNone, psActive, psCompleted, psFailed, psNonSelected, psSelected };

class tProcessItem : public objlib::tSObject {
  KALO_CLASS(tProcessItem, objlib::tSObject)
 public:
  tProcessItem(std::string key, std::string text) : Key(std::move(key)), Text(std::move(text)) {}

  // The status mark, a blank and Text. Marks are bytes of the OEM code page
  // 866 (the text-mode displays show them as they stand).
  std::string GetText() const;

  std::string Key;
  std::string Text;
  tProcessStatus Status = psNone;
};

// True with `item` set when `collection` is given, 0 <= index < its count and
// the entry there is a tProcessItem; else false with `item` nil. The
// collection's items must be objects (or nil).
bool GetProcessItem(objlib::tCollection* collection, int index, tProcessItem*& item);
