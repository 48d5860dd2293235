// The card the magnifier opens must not hide the card that holds the
// chooser: when it comes up (nearly) where that card stands, it is moved
// down and to the right once, at the first idle moment after it was made.
#pragma once

#include "core/bus/sbase_class.h"
#include "platform/widgets/graphics.h"

class TCustomForm;
class TDataSet;
class TIdleClient;

// How far each edge may lie from the chooser's card for the new card to
// count as standing on it, and how far it is then moved.
inline constexpr int32_t kMagnifiedCardNear = 5;
inline constexpr int32_t kMagnifiedCardShift = 25;

// Moves Card kMagnifiedCardShift down and right when each of its edges lies
// within kMagnifiedCardNear of Bounds; whether it moved.
bool MoveMagnifiedCard(TCustomForm* Card, const TRect& Bounds);

// Follows the card made for DataSet (the magnified record) and moves it at
// idle time, once; frees itself with DataSet.
class THMagnifierFormReMove : public TSBaseClass {
  KALO_CLASS(THMagnifierFormReMove, TSBaseClass)
 public:
  // Bounds: the chooser's card.
  THMagnifierFormReMove(TDataSet* DataSet, const TRect& Bounds);
  ~THMagnifierFormReMove() override;

 private:
  void hnd_FormMade(TComEvent& event);
  void hnd_FormFree(TComEvent& event);
  void DoMove();

  TDataSet* dataSet_;
  TRect bounds_;
  TCustomForm* form_ = nullptr;
  TIdleClient* idle_ = nullptr;  // owned
};
