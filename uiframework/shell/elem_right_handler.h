// The guard of one dataset of elementary rights ("RTELRIGT"): before a post
// it refuses a second right of the role on the same right object
// (CheckElemRightPost), and after the post of a new permitting right on a
// desk-menu item it grants the role the parent items of that item too, so
// that a permitted item can always be reached in the menu.
#pragma once

#include <cstdint>
#include <string>

#include "core/bus/sbase_class.h"
#include "descriptions/hier_codes.h"

class TCustomConnection;
class TDataSet;

// The action subject "open a desk-menu item" ("ВнутрИдент" of "RTSUBJ").
inline constexpr char kOpenDeskMenuItemSubject[] = "{08785264-D055-49B7-B9ED-500CABB51660}";

// Grants Role a permitting right to open each parent item (the owner codes
// of MenuCode's item down to level 1, as far as "DESKMENU" holds them) on
// which the role has no elementary right yet, of either kind: a forbidding
// one stays as the administrator set it. Action objects ("RTOBJ" with
// "RTOBJDSK") and right objects ("RTRTOBJ") that are missing are made on
// the way. Runs in one transaction over the four tables: committed when
// rights were added, rolled back otherwise and on any error, which passes
// on. Nothing is added when the database has no subject kOpenDeskMenuItemSubject.
// Returns the number of rights added.
int AddParentMenuItemRights(TCustomConnection* Connection, int32_t Role,
                            const tCodeValue& MenuCode);

// Bound to one dataset of "RTELRIGT" and freed with it.
class TElemRightHandler : public TSBaseClass {
  KALO_CLASS(TElemRightHandler, TSBaseClass)
 public:
  explicit TElemRightHandler(TDataSet* DataSet);
  ~TElemRightHandler() override;

 private:
  void hnd_BeforePost(TComEvent& event);
  void hnd_AfterPost(TComEvent& event);
  TCustomConnection* Connection() const;

  TDataSet* dataSet_;
  // The menu code of the item whose permitting right is being posted (new,
  // or an edit that changed the object or the kind); null otherwise.
  tCodeValue pendingMenuCode_;
  bool expanding_ = false;
};
