// Saving again the notification that was sent for one protocol row of a
// registration ("REG_PROT" or "REGPR_RF"): it is looked for among the
// packages kept in the start directory's "EXP_SAVE" — the Base64 form of
// the package, the package itself, then the bare notification — and copied
// to a name the user chooses. A button on the protocol row's card and a
// menu entry of the protocol lists offer it.
#pragma once

#include <string>

#include "guestdomain/export/export_types.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/cards/card_handler.h"

class TCustomConnection;
class TAction;
class TDataSet;

inline constexpr char _SSaveExportedFile[] = "Сохранить выгруженный файл...";
inline constexpr char _SWrongProtocolDetail[] = "Некорректная запись детализации протокола.";
inline constexpr char _SProtocolNotFound[] = "Не удаётся найти запись протокола (%s = %d).";
inline constexpr char _SExportedFilesFilter[] = "Проэкспортированные файлы|*%s|Все файлы|*.*";
inline constexpr char _SExportedFileNotFound[] =
    "В текущем рабочем каталоге выгруженный файл не найден!\r\nВыполните сохранение файла с "
    "рабочего места, где выполняется выгрузка данных в МВД.";

// One protocol row's notification. The constructor rereads the row and its
// PROTOCOL row and creates an own temporary folder below "TEMP"; it raises
// the logged EError _SWrongProtocolDetail when the row is gone and
// _SProtocolNotFound when its send is. The destructor removes the folder.
class TExportedFileSaver : public TSBaseClass {
  KALO_CLASS(TExportedFileSaver, TSBaseClass)
 public:
  // ProtocolRow: a dataset of "REG_PROT" or "REGPR_RF" on its row; only
  // read here.
  TExportedFileSaver(TCustomConnection* Connection, TDataSet* ProtocolRow);
  ~TExportedFileSaver() override;
  TExportedFileSaver(const TExportedFileSaver&) = delete;
  TExportedFileSaver& operator=(const TExportedFileSaver&) = delete;

  // The notification's name, the package's and its Base64 form's.
  const std::string& FileName() const { return fileName_; }
  const std::string& PackageName() const { return packageName_; }
  std::string Base64Name() const { return packageName_ + ".b64"; }
  // Looks for the notification (first hit wins) and returns its path in
  // the temporary folder or in "EXP_SAVE"; empty when none holds it. A
  // damaged package raises the archive's error.
  std::string FindFile();
  const std::string& TempFolder() const { return tempFolder_; }

 private:
  // The entry FileName (letter case aside) of the ZIP archive at Path,
  // written into the temporary folder; empty when the archive lacks it.
  std::string ExtractFrom(const std::string& Path);

  TExportTerritoryDBConst constants_;
  std::string fileName_;
  std::string packageName_;
  std::string tempFolder_;
};

// Does nothing for an empty dataset. Otherwise finds the notification of
// ProtocolRow's row and offers to save a copy (a save dialog proposing its
// name), or warns with _SExportedFileNotFound. The saver's errors and a
// failing copy pass on; the temporary folder is removed in every case.
void SaveExportedFile(TCustomConnection* Connection, TDataSet* ProtocolRow);

// The card's button _SSaveExportedFile, running SaveExportedFile.
class TFHExportedFileSave : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHExportedFileSave, TCommonViewEditFormHandler)
 public:
  explicit TFHExportedFileSave(tCommonViewEditForm* Form);

 private:
  void ButtonClick(TObject* Sender);
};

// The list's menu action _SSaveExportedFile, enabled while the list is not
// empty, running SaveExportedFile for the current row.
class TExportedFileSavePlugIn : public TTableBrowserPlugIn {
  KALO_CLASS(TExportedFileSavePlugIn, TTableBrowserPlugIn)
 public:
  explicit TExportedFileSavePlugIn(TTableBrowserConnector* Connector);

 private:
  void hnd_Execute(TComEvent& Event);
  void hnd_Update(TComEvent& Event);
  TAction* action_;
};
