#include "dbui/forms/designer/design_dialogs.h"

#include <QPainter>
#include <algorithm>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/paths.h"
#include "core/sys/resources.h"
#include "dbui/forms/tarqks_forms_module.h"
#include "dbui/reportsupp/inheritable_report.h"
#include "dbui/reportsupp/report_file.h"
#include "dbui/reportsupp/report_id.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/classes/lists.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/imglist.h"
#include "platform/widgets/reportpack/frx_report.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/views.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/input/data_utils.h"

namespace {

const TObjectXMLClasses& FormClasses() {
  static const TObjectXMLClasses classes{"TForm",   "TListView",   "TCheckBox",
                                         "TButton", "TActionList", "TAction"};
  return classes;
}

template <class T>
T* Part(TComponent* Form, const std::string& Name) {
  return As<T>(FindComponentByName(Form, Name, true));
}

// The template pictures, 32 x 32: an empty sheet, a sheet with bands, and a
// sheet with a folded corner for the templates from files.
QImage TemplateImage(int Kind) {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawRect(6, 2, 20, 27);
  if (Kind == 1) {
    p.fillRect(8, 5, 16, 4, QColor(70, 110, 200));
    for (int y = 12; y < 24; y += 4) p.fillRect(8, y, 16, 2, Qt::gray);
    p.fillRect(8, 25, 16, 2, QColor(70, 110, 200));
  } else if (Kind == 2) {
    p.fillRect(8, 6, 16, 18, QColor(240, 200, 90));
    p.drawLine(20, 2, 26, 8);
  }
  return image;
}

std::string ReportFilesFilter() { return Format(kReportFilesFilter, kReportFileExt, kReportFileExt); }

void SetupFileDialog(TOpenDialog& Dialog, const std::string& Title) {
  Dialog.SetTitle(Title);
  Dialog.SetFilter(ReportFilesFilter());
  Dialog.SetDefaultExt(kReportFileExt);
  Dialog.SetInitialDir(GetStorageDir(kReportStorageKind, nullptr));
}

}  // namespace

void tDesignDialog::Execute() {
  if (!DoExecute()) throw EAbort("");
}

tBuildDialog::tBuildDialog(TCustomConnection* Connection) : loader_(Connection) {}

// --- tReportCreateDialog ---

tReportCreateDialog::tReportCreateDialog(TCustomConnection* Connection,
                                         const std::string& TemplatesDir)
    : tBuildDialog(Connection), templateIds_(new TStringList) {
  templatesDir_ = TemplatesDir.empty() ? ExtractFilePath(ModuleFileName(0)) : TemplatesDir;
  if (templatesDir_.empty() || templatesDir_.back() != '/') templatesDir_ += '/';
  form_ = new TForm(nullptr);
  try {
    LoadAllowedComponentFromResource(form_, TarqksFormsModule(), kReportCreateForm, FormClasses());
    templates_ = Part<TListView>(form_, "Templates");
    inherit_ = Part<TCheckBox>(form_, "InheritFromTemplate");
    createAction_ = Part<TAction>(form_, "Action_Create");
  } catch (...) {
    FreeObject(form_);
    FreeObject(templateIds_);
    throw;
  }
  templateImages_ = new TImageList(form_);
  templateImages_->SetName("TemplateImages");
  templateImages_->SetWidth(32);
  templateImages_->SetHeight(32);
  emptyIndex_ = templateImages_->Add(TemplateImage(0));
  simpleIndex_ = templateImages_->Add(TemplateImage(1));
  customImageIndex_ = templateImages_->Add(TemplateImage(2));
  templates_->SetSmallImages(templateImages_);
  auto* actions = Part<TActionList>(form_, "ActionList");
  for (int i = 0; i < actions->ActionCount(); ++i)
    InstallEventHandler(actions->Actions(i), kEvActionExecute,
                        TComEventHandler::Bind<&tReportCreateDialog::hnd_Action_Execute>(this));
  InstallEventHandler(createAction_, kEvActionUpdate,
                      TComEventHandler::Bind<&tReportCreateDialog::hnd_Action_Update_Create>(this));
  InstallEventHandler(templates_, kEvControlDblClick,
                      TComEventHandler::Bind<&tReportCreateDialog::hnd_Control_DblClick>(this));
  for (const char* name : {"Button_Create", "Button_Cancel"})
    Part<TButton>(form_, name)->SetOnClick(TNotifyEvent::Bind<&tReportCreateDialog::ButtonClick>(this));
  templates_->SetOnSelectItem(TLVSelectItemEvent::Bind<&tReportCreateDialog::SelectItem>(this));
}

tReportCreateDialog::~tReportCreateDialog() {
  FreeObject(form_);
  FreeObject(templateIds_);
}

void tReportCreateDialog::SelectItem(TObject*, TListItem*, bool) { UpdateCreate(); }

void tReportCreateDialog::ButtonClick(TObject* Sender) {
  Part<TAction>(form_, "Action_" + static_cast<TComponent*>(Sender)->Name().substr(7))->Execute();
}

void tReportCreateDialog::default_GetReportTemplateIds(TComEvent& Event) {
  auto* ids = static_cast<TStringList*>(Event.Data);
  std::vector<os::DirEntry> entries;
  if (os::CurrentFileSystem()->ListDir(templatesDir_, &entries) != 0) return;
  const std::string mask = std::string("*.") + kReportFileExt;
  for (const os::DirEntry& e : entries) {
    if (e.type == os::FileType::kDirectory || !MatchesFileMask(e.name, mask)) continue;
    ids->Add(CreateReportId(e.name, kReportKindFile, templatesDir_ + e.name));
  }
}

void tReportCreateDialog::FillTemplates() {
  selectedIndex_ = -1;
  templateIds_->Clear();
  templateIds_->Add(CreateReportId("Пустой", kReportKindBuiltIn, "Empty"));
  templateIds_->Add(CreateReportId("Шаблон страницы", kReportKindBuiltIn, "Simple"));
  SendEventEx(this, kEvGetReportTemplateIds, templateIds_,
              TComEventHandler::Bind<&tReportCreateDialog::default_GetReportTemplateIds>(this));
  templates_->Items()->Clear();
  for (int i = 0; i < templateIds_->Count(); ++i) {
    const tReportId id = ParseReportId(templateIds_->Get(i));
    TListItem* item = templates_->Items()->Add();
    item->SetCaption(id.Name);
    int image = customImageIndex_;
    if (id.Kind == kReportKindBuiltIn) image = id.Location == "Simple" ? simpleIndex_ : emptyIndex_;
    item->SetImageIndex(image);
    item->SetData(reinterpret_cast<void*>(static_cast<intptr_t>(i)));
  }
  UpdateCreate();
}

bool tReportCreateDialog::DoExecute() {
  FillTemplates();
  form_->ShowModal();
  if (selectedIndex_ < 0) return false;
  TfrxReport* report = CreateReportByTemplate(templateIds_->Get(selectedIndex_), inherit_->Checked());
  report->SetFileName("");
  SetReport(report);
  return true;
}

TfrxReport* tReportCreateDialog::CreateReportByTemplate(const std::string& Id, bool Inherit) {
  if (!Inherit) return CreateReportById(Id);
  Owned<TfrxReport> report(CreateInheritableReport());
  report->SetParentReport(Id);
  return report.release();
}

void tReportCreateDialog::SelectTemplate() {
  TListItem* item = templates_->Selected();
  if (item == nullptr) return;
  selectedIndex_ = static_cast<int>(reinterpret_cast<intptr_t>(item->Data()));
  form_->SetModalResult(mrOk);
}

void tReportCreateDialog::hnd_Action_Execute(TComEvent& Event) {
  Event.Handled = true;
  if (EventObject(Event) == createAction_) {
    SelectTemplate();
  } else {
    form_->SetModalResult(mrCancel);
  }
}

void tReportCreateDialog::UpdateCreate() {
  TListItem* item = templates_->Selected();
  createAction_->SetEnabled(item != nullptr);
  Part<TButton>(form_, "Button_Create")->SetEnabled(item != nullptr);
  const bool fromFile = item != nullptr && item->ImageIndex() == customImageIndex_;
  inherit_->SetVisible(fromFile);
  if (!fromFile) inherit_->SetChecked(false);
}

void tReportCreateDialog::hnd_Action_Update_Create(TComEvent& Event) {
  Event.Handled = true;
  UpdateCreate();
}

void tReportCreateDialog::hnd_Control_DblClick(TComEvent& Event) {
  Event.Handled = true;
  SelectTemplate();
}

// --- open and save ---

bool tReportOpenDialog::DoExecute() {
  TOpenDialog dialog(nullptr);
  SetupFileDialog(dialog, kOpenReportTitle);
  if (!dialog.Execute()) return false;
  TfrxReport* report = Loader()->LoadReportFromFile(dialog.FileName());
  report->SetFileName(dialog.FileName());
  SetReport(report);
  return true;
}

bool tReportSaver::DoExecute() {
  TfrxReport* report = Report();
  if (report == nullptr) throw ELog(EError(_SNoReportToSave), 1);
  std::string title;
  if (saveAs_) {
    title = kSaveReportAsTitle;
  } else if (report->FileName().empty()) {
    title = kSaveReportTitle;
  }
  if (title.empty()) {
    SaveReportToFile(report, report->FileName());
    return true;
  }
  TSaveDialog dialog(nullptr);
  SetupFileDialog(dialog, title);
  if (!dialog.Execute()) return false;
  SaveReportToFile(report, dialog.FileName());
  report->SetFileName(dialog.FileName());
  return true;
}
