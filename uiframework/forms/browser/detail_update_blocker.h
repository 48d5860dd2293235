// Holds back the "update now" requests that a dataset receives as a detail
// while a row command runs on it: the card's work would otherwise re-read
// the list under the card. A request that came is carried out once, when
// the command is done.
#pragma once

#include "core/bus/event.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/object.h"

class TDetailUpdateBlocker : public TObject {
  KALO_CLASS(TDetailUpdateBlocker, TObject)
 public:
  // Answers the dataset's requests from now on. A stack object.
  explicit TDetailUpdateBlocker(TDataSet* DataSet);
  // Stops answering; a request that came is dropped unless Finish ran.
  ~TDetailUpdateBlocker() override;
  TDetailUpdateBlocker(const TDetailUpdateBlocker&) = delete;
  TDetailUpdateBlocker& operator=(const TDetailUpdateBlocker&) = delete;

  // Stops answering and, when a request came, updates the dataset once
  // (its failure reaches the caller).
  void Finish();
  bool Requested() const { return requested_; }

 private:
  void hnd_DoUpdate(TComEvent& event);
  void Release();

  TDataSet* dataSet_;
  bool installed_ = true;
  bool requested_ = false;
};
