// The framework's action list and action. The list never takes a key as a
// shortcut of its actions: the framework's menus and toolbars handle
// shortcuts (the toolkit's forms ask no action list for keys either).
#pragma once

#include <string>

#include "platform/classes/actions.h"

class TSActionList : public TActionList {
  KALO_CLASS(TSActionList, TActionList)
 public:
  TSActionList() : TSActionList(nullptr) {}
  explicit TSActionList(TComponent* AOwner) : TActionList(AOwner) {}
};

// An action with an identifier of its own.
class TSAction : public TAction {
  KALO_CLASS(TSAction, TAction)
 public:
  TSAction() : TSAction(nullptr) {}
  explicit TSAction(TComponent* AOwner) : TAction(AOwner) {}
  const std::string& ID() const { return id_; }
  void SetID(const std::string& Value) { id_ = Value; }

 private:
  std::string id_;
};
