// tProcessItem and GetProcessItem.
#include "lib/progress/process_item.h"

std::string tProcessItem::GetText() const {
  // Preset to the psNone mark, so a Status outside the enumeration still yields a valid string.
  const char* mark = "\xFA";
  switch (Status) {
    case psNone:
      break;
    case psActive:
      mark = "\x04";
      break;
    case psCompleted:
      mark = "\xFB";
      break;
    case psFailed:
      mark = "X";
      break;
    case psNonSelected:
      mark = "[\xFA]";
      break;
    case psSelected:
      mark = "[\xFB]";
      break;
  }
  return std::string(mark) + " " + Text;
}

bool GetProcessItem(objlib::tCollection* collection, int index, tProcessItem*& item) {
  item = nullptr;
  if (collection == nullptr || index < 0 || index >= collection->Count()) return false;
  // The static_cast checks nothing, which is why the items must be objects; a nil item or another
  // class gives null here, hence false.
  item = dynamic_cast<tProcessItem*>(static_cast<TObject*>(collection->At(index)));
  return item != nullptr;
}
