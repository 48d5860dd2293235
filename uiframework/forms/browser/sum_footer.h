// The sum footer of a browser: the command "Подсчёт суммы" shows under the
// grid the sums of its summable numeric columns, computed over the whole
// selection by whoever answers "C3XJLFXZH" (the database services), and
// the same command removes it again. The sums follow the dataset's changes
// and its reopening.
#pragma once

#include <string>
#include <string_view>

#include "platform/classes/persistent.h"
#include "platform/rtl/exception.h"
#include "uiframework/datasets/merid_db_intf.h"

class TGridFooter;
class TTableBrowser;

// Compute the sums of the listed fields over the browser's dataset (on the
// browser; data: TEvent_TableBrowser_CalcSumFields; default: raises
// ENotImplemented).
inline constexpr std::string_view kEvTableBrowserCalcSumFields = "C3XJLFXZH";
struct TEvent_TableBrowser_CalcSumFields {
  TFieldsSum Fields;  // in: the fields with empty sums; out: the sums
};
// The component's name in its browser: one footer per browser.
inline constexpr char kSumFooterName[] = "FooterSum";
inline constexpr char _SNotImplementedYet[] = "Эта функциональность сейчас находится в реализации";

class ENotImplemented : public Exception {
  KALO_EXCEPTION(ENotImplemented, Exception)
 public:
  using Exception::Exception;
};

class TCalcSumTableBrowser : public TComponent {
  KALO_CLASS(TCalcSumTableBrowser, TComponent)
 public:
  // Owned by the browser under kSumFooterName, with the footer under the
  // grid. With CalcNow the sums are computed at once (and the component
  // may already be gone when the constructor returns: see CalcSums).
  TCalcSumTableBrowser(TTableBrowser* Browser, bool CalcNow);
  ~TCalcSumTableBrowser() override;

  TGridFooter* Footer() const { return FFooter; }
  const TFieldsSum& Sums() const { return FSums; }
  // Lists the grid's summable numeric columns and asks their sums. Frees
  // the component when no column qualifies, or when nobody computes sums
  // (after telling the user _SNotImplementedYet); other failures pass on.
  void CalcSums();

 private:
  void OnCalculate(const std::string& FieldName, std::string& Value);
  void hnd_DataEvent(TComEvent& event);
  void hnd_BeforeClose(TComEvent& event);
  void hnd_AfterOpen(TComEvent& event);
  void hnd_DataSetFree(TComEvent& event);
  void SetupDataSetHandlers(bool Install);

  TTableBrowser* FBrowser;
  TGridFooter* FFooter;  // owned
  TFieldsSum FSums;
  TDataSet* FDataSet;  // nil once it went
  bool FCalculating = false;
};

// The command: frees the browser's footer when it has one, else makes it
// and computes the sums.
void ToggleSumFooter(TTableBrowser* Browser);
