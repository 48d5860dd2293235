// The binary-data change handler: every record changer made for a table
// with binary data gets one (`tdchBinData`). On the changer's write of an
// add, edit or copy (kEvDoChangeRec) it marks the image's descriptor fields
// as edited, so that the write stores what PutData put into the image (an
// edit over an engine table writes only fields marked so), and, when a
// source was handed to it, stores the whole source as the new record's
// binary data first. Deletes never touch binary data.
#pragma once

#include <string>
#include <string_view>

#include "dblayer/records/changer.h"

class TStream;

// Sent on a changer to find its handler; data: tdchBinData*, nil to start.
inline constexpr std::string_view kEvFindBinDataChn = "L3F68CQF3";

class tdchBinData : public TSBaseClass {
  KALO_CLASS(tdchBinData, TSBaseClass)
 public:
  // Installs the handlers on the changer; dies with it.
  explicit tdchBinData(tChangerBase* changer);
  ~tdchBinData() override;

  // The source of the next write: a stream (not owned; the whole stream is
  // stored, from its start), else a file read when no stream is set. Both
  // stay set until changed. An empty stream stores an empty value; no
  // source leaves the descriptor fields as they are.
  TStream* Stream = nullptr;
  std::string FileName;
  bool Compress = false;

 private:
  void hnd_Find(TComEvent& event);
  void hnd_DoChangeRec(TComEvent& event);

  tChangerBase* changer_;
};

// The handler attached to `changer`; nil when none.
tdchBinData* FindBinDataChnHandler(tChangerBase* changer);
// Attaches a handler to `changer` when its table has binary data.
void BinData_AttachToChanger(tChangerBase* changer);
// Installs (or removes) the application handler of kEvChangerCreated that
// attaches the handler to every changer made from then on.
void SetupBinDataChangeHandler(bool install);
