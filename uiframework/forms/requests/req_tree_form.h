// The request designer ("Редактор запросов"): a modal window with one or
// more root requests shown as sentence trees; a click on a link of a node
// runs the request editor with the node's edit code. Requests load from and
// save to XML request files (".WRQ") and the desk-menu storage.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "core/bus/sbase_class.h"
#include "platform/widgets/point.h"
#include "uiframework/requests/master_links.h"

class TAction;
class TCustomConnection;
class TDataSet;
class TForm;
class TStream;
class TStringList;
class TToolButton;
class TTreeView;
class tReqEditor;
class tReqTreeLinkHandler;
class tRequest;
class tRootReq;

inline constexpr char kReqTreeFormLayout[] = "{3B099B9A-D145-46AA-9B14-F2E69954A40E}";
inline constexpr char kReqTreeFormName[] = "ReqTreeForm";

// Designer flags the form itself reads (the editor reads the others).
inline constexpr uint16_t kReqOwnTable = 0x01;  // a loaded request must keep the table
inline constexpr uint16_t kReqEditCopy = 0x10;  // ExecReqForm edits a copy
inline constexpr uint16_t kReqNoFiles = 0x80;   // no loading from or saving to files

inline constexpr char _SLoadRequestTitle[] = "Загрузка запроса";
inline constexpr char _SReplaceOrAddRequest[] =
    "Заменить существующий запрос загружаемым, или добавить загружаемый запрос к существующему?";
inline constexpr char _SRequestHasParams[] =
    "Выбранный запрос содержит параметры. Использование запросов с параметрами здесь недопустимо.";
inline constexpr char _SRequestForOtherTable[] =
    "Запрос не может быть использован\r\nдля данной таблицы";
inline constexpr char kRequestFileOptions[] = "--ext=\".WRQ\" --filter=\"Запросы|*.WRQ\" --dir=";

enum TReqDesignerDbTypes : uint8_t { rKestar, rOracle };
// With rOracle the Oracle options are always shown.
extern TReqDesignerDbTypes ReqDesignerDbType;

// The display titles of request names ("UserRequest", "AdminRequest" at
// start); a name without a title shows as itself.
void RegisterRequestTitle(const std::string& Name, const std::string& Title);
std::string GetRequestTitle(const std::string& Name);

// How a load joins the current root (the replace-or-add question).
enum class tLoadMode : uint8_t { Replace, Add, Cancel };

class tReqTreeForm : public TSBaseClass {
  KALO_CLASS(tReqTreeForm, TSBaseClass)
 public:
  tReqTreeForm(uint16_t Flags, const std::string& Caption, TCustomConnection* Connection);
  ~tReqTreeForm() override;

  // The master sources the limits may take values from (flag 2) and the
  // dataset the requests filter; the editor and nested designers get them.
  void SetLinkSources(const tLinkSources& Links);
  void SetDataSet(TDataSet* DataSet);

  // A root under Name (shown under its title). Owned: freed with the form
  // unless taken back.
  void AddRoot(const std::string& Name, tRequest* Request, bool Owned);
  int RootCount() const;
  tRequest* Root(int Index) const;
  // The root at Index, no longer freed with the form.
  tRequest* TakeRoot(int Index);
  // The root of the selected node (the first root when none is selected).
  int CurrentRoot() const;

  // The click on link Index of Node's text at Point (screen).
  void ClickLink(tRequest* Node, int Index, TPoint Point);
  // Reads an XML request and puts it in place of, or beside, the current
  // root; see the load rules at the definition.
  void LoadRequest(TStream& Stream);
  void LoadFromFile();
  void SaveToFile();
  void LoadFromStorage();
  void SaveToStorage();
  void MoveItem(bool Up);
  // The root's parameter record in its designer (flag 4): OK stores the
  // built record, cancel puts back the root as it was before.
  void EditParams();
  // Every node's sentence as a line to the export target the user picks.
  void ExportToText();
  // Removes unused parameters before a confirmed close; false keeps the
  // form open.
  bool MayClose(bool Confirmed);
  void UpdateActions();

  // Modal; true on OK.
  bool Execute();

  TForm* Form() const { return form_; }
  TTreeView* Tree() const { return tree_; }
  tReqTreeLinkHandler* View() const { return view_; }
  tReqEditor* Editor() const { return editor_; }
  TAction* Action(const char* Name) const;
  uint16_t Flags() const { return flags_; }
  bool OracleOptions() const;

 private:
  tRequest* SelectedNode() const;
  void ReplaceRoot(int Index, tRequest* Request);
  void Refresh(int Index);
  tLoadMode AskLoadMode(tRequest* Current) const;
  void ButtonClick(TObject* Sender);
  void hnd_LinkClicked(TComEvent& Event);
  void hnd_ParamChanging(TComEvent& Event);
  void hnd_Shown(TComEvent& Event);
  void hnd_CloseQuery(TComEvent& Event);
  void hnd_Update(TComEvent& Event);
  void hnd_Command(TComEvent& Event);

  uint16_t flags_;
  TCustomConnection* connection_;
  TForm* form_;
  TTreeView* tree_;
  tReqTreeLinkHandler* view_;
  tReqEditor* editor_;
  TStringList* roots_;
  std::set<tRequest*> owned_;
  bool oracle_ = false;
  tRootReq* paramsRoot_ = nullptr;  // while its parameters are edited
  // The tool bar's buttons and the actions they run.
  std::map<TToolButton*, TAction*> buttons_;
};

// Edits one request (none: false). The caption defaults to the request's
// default title, the connection to the dataset's. With flag 0x10 a copy is
// edited and replaces Request only on OK; without it the edits are made in
// place and Request receives the current root also on cancel. Links are
// the master sources of flag 2, DataSet the dataset the request filters.
// True on OK.
bool ExecReqForm(uint16_t Flags, const std::string& Caption, TCustomConnection* Connection,
                 const tLinkSources& Links, TDataSet* DataSet, tRequest*& Request);
// The same without master sources and dataset.
inline bool ExecReqForm(uint16_t Flags, const std::string& Caption, TCustomConnection* Connection,
                        tRequest*& Request) {
  return ExecReqForm(Flags, Caption, Connection, {}, nullptr, Request);
}
// Edits a list of name → request (names in Names, requests as its
// objects); the list receives the designer's roots whether or not the user
// confirmed. True on OK.
bool ExecListReqForm(TStringList* Requests, const std::string& Caption,
                     TCustomConnection* Connection, uint16_t Flags, TDataSet* DataSet = nullptr,
                     const tLinkSources& Links = {});

// Answers the application's "edit a request in the designer"
// (browser_services.h) with ExecReqForm; false removes the answer.
void InstallRequestDesigner(bool Install);
