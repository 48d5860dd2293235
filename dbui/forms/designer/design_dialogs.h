// The designer's dialogs around report files: create a report from a
// template, open a report file, save a report (asking for the name or not).
// Each runs through Execute, which raises the silent EAbort when the user
// gives up.
#pragma once

#include <QImage>
#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "dbui/reportsupp/report_file.h"

class TCustomConnection;
class TForm;
class TListItem;
class TListView;
class TCheckBox;
class TImageList;
class TAction;
class TStringList;
class TfrxReport;

inline constexpr char kReportCreateForm[] = "{AD248136-979D-44FB-A022-26B855BE9EE3}";
// Collects the identifiers of report templates (sent on the create dialog;
// data: the TStringList of identifiers; default: the report files of the
// dialog's templates folder).
inline constexpr std::string_view kEvGetReportTemplateIds = "7GN0UZMGO";

inline constexpr char _SNoReportToSave[] = "tReportSaver.DoExecute: Не задан отчет для сохранения.";
inline constexpr char kOpenReportTitle[] = "Открыть отчет";
inline constexpr char kSaveReportTitle[] = "Сохранить отчет";
inline constexpr char kSaveReportAsTitle[] = "Сохранить отчет как...";
inline constexpr char kReportFilesFilter[] = "Файлы отчетов (*.%s)|*.%s";
inline constexpr char kReportStorageKind[] = "FRM";

class tDesignDialog : public TSBaseClass {
  KALO_CLASS(tDesignDialog, TSBaseClass)
 public:
  // The report made by the dialog (the caller's), or the one to save.
  TfrxReport* Report() const { return report_; }
  void SetReport(TfrxReport* Value) { report_ = Value; }
  // DoExecute; false raises EAbort.
  void Execute();

 protected:
  virtual bool DoExecute() = 0;

 private:
  TfrxReport* report_ = nullptr;
};

// Dialogs that make a report: they load report files over Connection.
class tBuildDialog : public tDesignDialog {
  KALO_CLASS(tBuildDialog, tDesignDialog)
 public:
  explicit tBuildDialog(TCustomConnection* Connection);
  tFileReportLoader* Loader() { return &loader_; }

 private:
  tFileReportLoader loader_;
};

class tReportCreateDialog : public tBuildDialog {
  KALO_CLASS(tReportCreateDialog, tBuildDialog)
 public:
  // An empty TemplatesDir: the program's folder.
  tReportCreateDialog(TCustomConnection* Connection, const std::string& TemplatesDir);
  ~tReportCreateDialog() override;

  const std::string& TemplatesDir() const { return templatesDir_; }
  TForm* Form() const { return form_; }
  TListView* Templates() const { return templates_; }
  TCheckBox* InheritFromTemplate() const { return inherit_; }
  TStringList* TemplateIds() const { return templateIds_; }
  int SelectedIndex() const { return selectedIndex_; }
  // The template list as the dialog shows it (also filled by DoExecute).
  void FillTemplates();
  // A report from the identifier: with Inherit, one that takes the template
  // as its parent; else a copy.
  TfrxReport* CreateReportByTemplate(const std::string& Id, bool Inherit);
  // The state of "Action_Create" and of the inherit box for the selection.
  void UpdateCreate();

 protected:
  bool DoExecute() override;

 private:
  void SelectTemplate();
  void hnd_Action_Execute(TComEvent& Event);
  void hnd_Action_Update_Create(TComEvent& Event);
  void hnd_Control_DblClick(TComEvent& Event);
  void ButtonClick(TObject* Sender);
  void SelectItem(TObject* Sender, TListItem* Item, bool Selected);
  void default_GetReportTemplateIds(TComEvent& Event);

  std::string templatesDir_;
  TForm* form_ = nullptr;
  TListView* templates_;
  TImageList* templateImages_;
  TCheckBox* inherit_;
  TAction* createAction_;
  int emptyIndex_ = 0, simpleIndex_ = 1, customImageIndex_ = 2;
  int selectedIndex_ = -1;
  TStringList* templateIds_;
};

class tReportOpenDialog : public tBuildDialog {
  KALO_CLASS(tReportOpenDialog, tBuildDialog)
 public:
  using tBuildDialog::tBuildDialog;

 protected:
  bool DoExecute() override;
};

class tReportSaver : public tDesignDialog {
  KALO_CLASS(tReportSaver, tDesignDialog)
 public:
  explicit tReportSaver(bool SaveAs) : saveAs_(SaveAs) {}

 protected:
  bool DoExecute() override;

 private:
  bool saveAs_;
};
