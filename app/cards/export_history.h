// The export history on the registration cards: a page control whose tabs,
// one per kind of notification, are drawn in the colour of the state of the
// registration's last sending of that kind — light red when the state
// system refused it or has not answered within the waiting period, light
// yellow while the answer is still due, the button face otherwise.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/object.h"
#include "platform/widgets/graphics.h"
#include "uiframework/forms/cards/card_handler.h"

class TIdleClient;
class TCanvas;
class TSPageControl;
class TTabSheet;

inline constexpr TColor kExportRefusedColor = 0xAFAFFF;  // light red
inline constexpr TColor kExportAwaitedColor = 0xC5FFFF;  // light yellow
inline constexpr char kExportHistoryPages[] = "PageControl_ExportHistory";

// One protocol row as the colours see it.
struct TSendingState {
  bool Answered = false;
  bool Refused = false;    // an answer with "КодЗагруз" 2
  bool Processed = false;  // "ДатаОбраб" set
  bool Old = false;        // exported before the waiting period ended
};

// Whether a sending exported at ExportDate (a date) and ExportTime (a time
// of day) counts as old at Now, with a waiting period of WaitDays: the
// export date lies before Now's date minus WaitDays, or on it with the
// export time not after Now's time.
bool IsSendingOld(TDateTime ExportDate, TDateTime ExportTime, TDateTime Now, int32_t WaitDays);

// The colour of a set of last sendings: light red when any was refused, or
// is unanswered and old (and, with RedNeedsUnprocessed, not processed);
// else light yellow when any is unanswered, unprocessed and recent; else
// clBtnFace.
TColor SendingsColor(const std::vector<TSendingState>& Sendings, bool RedNeedsUnprocessed);

// The card must hold kExportHistoryPages, a TSPageControl (a contract). At every record
// preparation an idle client is enabled, whose turn runs UpdateTabs. The
// page control draws its tabs itself, each filled with GetTabColor.
class TFHExportHistory : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHExportHistory, TCommonViewEditFormHandler)
 public:
  // A registration's protocol rows (ProtocolTable, linked by ObjectKey),
  // answered in AnswerTable by RecordKey.
  struct TProtocolTables {
    const char* ProtocolTable;
    const char* ObjectKey;
    const char* RecordKey;
    const char* AnswerTable;
  };
  explicit TFHExportHistory(tCommonViewEditForm* Form);
  ~TFHExportHistory() override;

  // The sheet's colour, computed once while its tag is 0 and kept there.
  virtual TColor GetTabColor(TTabSheet* Sheet);
  // Disables the idle client, hides every tab and forgets its colour; the
  // histories then show their tabs and the page control.
  virtual void UpdateTabs();
  TSPageControl* PageControl() const { return pages_; }
  TIdleClient* IdleClient() const { return idle_; }

 protected:
  // The colour of a sheet of this history (clBtnFace for one it does not
  // know).
  virtual TColor ComputeTabColor(TTabSheet* Sheet) = 0;
  // The last sendings of kind ExportType of the card's registration:
  // the rows of Tables.ProtocolTable with "ПослВыгр".
  std::vector<TSendingState> LastSendings(const TProtocolTables& Tables, int32_t ExportType);
  // Whether any row of ProtocolTable of the registration belongs to a send
  // of ExportType.
  bool HasSending(const TProtocolTables& Tables, int32_t ExportType);
  TTabSheet* Sheet(const char* Name) const;
  // The registration's rows of Tables.ProtocolTable.
  Owned<TDataSet> ProtocolRows(const TProtocolTables& Tables);

 private:
  void hnd_PrepareRecord(TComEvent& Event);
  void IdleUpdate();
  void DrawTab(TObject* Control, TCanvas* Canvas, int TabIndex, const TRect& Rect, bool Active);
  TSPageControl* pages_;
  TIdleClient* idle_;
};

// REGISTRY cards: the registration (kind 2), departure (3) and correction
// (5) tabs; a registration that has left ("КодУбытТер") is never coloured,
// the registration tab only while the state system gave no "КодРегТер".
class TFHRegistryExportHistory : public TFHExportHistory {
  KALO_CLASS(TFHRegistryExportHistory, TFHExportHistory)
 public:
  explicit TFHRegistryExportHistory(tCommonViewEditForm* Form);
  void UpdateTabs() override;

 protected:
  TColor ComputeTabColor(TTabSheet* Sheet) override;
};

// REG_RF cards: the one tab of kind 6.
class TFHRegRFExportHistory : public TFHExportHistory {
  KALO_CLASS(TFHRegRFExportHistory, TFHExportHistory)
 public:
  explicit TFHRegRFExportHistory(tCommonViewEditForm* Form);
  void UpdateTabs() override;

 protected:
  TColor ComputeTabColor(TTabSheet* Sheet) override;
};
