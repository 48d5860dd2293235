// The technical-data frame of a record card: who entered the record and
// when, who changed it last and when, and when it came in with a parcel
// from another station, in three captioned blocks (input, modify,
// receive). A block shows only when its data source's table has at least
// one of its fields, and inside it only the frames of the fields the table
// has; the visible blocks stack from the top as input, modify, receive. An
// application whose tables name these fields differently gives a map from
// the standard names to its own.
//
// kEvPrepareTechDataFrame: the card's frame is being prepared (the default
// gives all three blocks the card's data source); application handlers let
// the rest of the chain run first and then add frames of their own into it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/classes/dataset.h"
#include "platform/widgets/forms.h"

class tCommonViewEditForm;
class TCaptionedPanel;
class TDBEditFrame;
class TStringList;

inline constexpr std::string_view kEvPrepareTechDataFrame = "DASWT14AI";

struct TEvent_PrepareTechDataFrame {
  tCommonViewEditForm* Form = nullptr;
  TWinControl* Frame = nullptr;
};

// The frame's resource in this library (FormsModule).
inline constexpr char kTechDataFrameLayout[] = "{3B1F6DA1-A662-4F2F-93C5-6D250A3842CD}";

// Block indexes (of the data sources) and the bits of the block set.
inline constexpr int kTechInput = 0;
inline constexpr int kTechReceive = 1;
inline constexpr int kTechModify = 2;
inline constexpr uint8_t kTechInputBlock = 1;
inline constexpr uint8_t kTechReceiveBlock = 2;
inline constexpr uint8_t kTechModifyBlock = 4;

// A data link that tells its owner after every change of its active state.
class TTechDataDataLink : public TDataLink {
  KALO_CLASS(TTechDataDataLink, TDataLink)
 public:
  explicit TTechDataDataLink(TNotifyEvent OnActiveChanged) : onActiveChanged_(OnActiveChanged) {}

 protected:
  void ActiveChanged() override;

 private:
  TNotifyEvent onActiveChanged_;
};

class TTechDataFrame : public TFrame {
  KALO_CLASS(TTechDataFrame, TFrame)
 public:
  // Loads the frame's resource into this frame; a missing part raises
  // EInvalidCast.
  explicit TTechDataFrame(TComponent* AOwner);
  ~TTechDataFrame() override;

  // Index kTechInput, kTechReceive or kTechModify: the block's frames and
  // link take Value; other indexes do nothing (Get: nil).
  TDataSource* GetDataSource(int Index) const;
  void SetDataSource(int Index, TDataSource* Value);
  // "standard=own" lines; every edit frame of this frame whose field is a
  // standard name of the map shows the table's own field from now on.
  void SetFieldNameMap(const std::string& Text);

  // The blocks whose table has at least one of their fields (through the
  // map).
  uint8_t GetTechDataBlockSet();
  bool IsValid() { return GetTechDataBlockSet() != 0; }
  // Shows each edit frame owned by Component only while its dataset's
  // table has its field.
  void UpdateEditFrames(TComponent* Component);
  // The frames and blocks shown as the block set says, stacked input,
  // modify, receive, and the frame's height fitted to them.
  void UpdateVisible();

  TCaptionedPanel* PanelInput() const { return panels_[kTechInput]; }
  TCaptionedPanel* PanelReceive() const { return panels_[kTechReceive]; }
  TCaptionedPanel* PanelModify() const { return panels_[kTechModify]; }
  // The frame of a block's date (0), time (1) or name (2; nil for receive).
  TDBEditFrame* EditFrame(int Block, int Which) const { return frames_[Block][Which]; }

 private:
  void LinkActiveChanged(TObject* Sender);
  std::string MappedName(const std::string& Standard) const;
  bool TableHasField(TDataSet* DataSet, const std::string& FieldName) const;

  TCaptionedPanel* panels_[3] = {};
  TDBEditFrame* frames_[3][3] = {};
  TTechDataDataLink* links_[3] = {};
  TStringList* fieldNameMap_ = nullptr;
};

// The first technical-data frame among Control's children, depth first;
// nil when none.
TTechDataFrame* FindTechDataFrame(TWinControl* Control);
