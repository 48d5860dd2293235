// Presentations: saved desktops of docked browser windows, kept in the
// layout store under a table name and a presentation name.
//
// TPresentation is a form whose client area is a dock site with its own
// docking desktop; it recreates the windows of a stored desktop
// (TDesktopFactory) and, once it is shown, their docking. TPresentationEdit
// adds a top strip with the table, the presentation's name and "Сохранить",
// and stores the desktop; TPresentationChoice shows a stored presentation
// with its arrangement fixed, its caption taken from the focused window and
// its browser of the presentation's table closing the form by Enter, Esc and
// a double click.
//
// TCommonChoicePresentationForm is the dialog that chooses a stored
// presentation: the tables that have presentations on the left, a frame with
// a browser "LayoutBrowser" of their presentations on the right. The
// database-bound services derive it ("CW9C9O7R1"), since only they know how
// presentations are stored.
#pragma once

#include <string>
#include <string_view>

#include "platform/widgets/forms.h"

class TButton;
class TControlLoader;
class TCustomConnection;
class TDataSource;
class TDesktop;
class TDesktopFactory;
class TDockSite;
class TDockingDesktop;
class TEdit;
class TIdleClient;
class TInMemoryDataSet;
class TMDBGrid;
class TStringList;
class TSubSchema;
class TTableBrowser;
class TTableBrowserForm;

inline constexpr char kPresentationEditFrame[] = "{3B607BB3-63AE-4DA1-AE66-9952CD0E1D4A}";
inline constexpr char kChoicePresentationForm[] = "{7A6F1828-7C4B-4652-B68A-D6B74FB9297C}";
// The browser of the presentations in the choice form's frame.
inline constexpr char kLayoutBrowserName[] = "LayoutBrowser";

// Create the presentation choice for a connection (application list; data:
// TEvent_CreateChoicePresentationForm; no default). Form must be a
// TCommonChoicePresentationForm (another form is freed and nothing is
// chosen); the receiver of the data frees it.
inline constexpr std::string_view kEvCreateChoicePresentationForm = "CW9C9O7R1";
struct TEvent_CreateChoicePresentationForm {
  TCustomConnection* Connection = nullptr;
  TCustomForm* Form = nullptr;
};

inline constexpr char _SPresentationCaption[] = "Редактирование представления";
inline constexpr char _SEmptyPresentationName[] = "Имя представления не может быть пустым!";
inline constexpr char _SReplacePresentation[] =
    "Представление с именем %s для таблицы %s уже существует. Заменить?";
inline constexpr char _SPresentationWithoutTable[] =
    "Не выбрана таблица представления: перейдите в окно таблицы, к которой оно относится.";
inline constexpr char _SPresentationNotStored[] =
    "Не удалось сохранить представление %s для таблицы %s.";
inline constexpr char _SPresentationKindNotSupported[] =
    "Редактирование этого типа представления не поддерживается.";

class TPresentation : public TForm {
  KALO_CLASS(TPresentation, TForm)
 public:
  // Connection must outlive the form. The windows loaded are the form's.
  TPresentation(TComponent* AOwner, TCustomConnection* Connection);
  ~TPresentation() override;

  // Takes Factory (any component; only a TDesktopFactory makes windows): the
  // client size becomes the stored one and the windows are made; their
  // docking follows when the form is shown (at once when it is visible).
  virtual void LoadFromFactory(TComponent* Factory);
  // The docking of the kept desktop; the focused control stays focused
  // (also on failure). Nothing without a kept TDesktopFactory.
  virtual void LoadDockInfoFromFactory();

  TCustomConnection* Connection() const { return connection_; }
  TDockSite* DockPanel() const { return dockPanel_; }
  TDockingDesktop* Desktop() const { return desktop_.get(); }
  // The kept description until the docking is restored.
  TComponent* Factory() const { return factory_.get(); }
  // The browser windows among the form's components, in creation order.
  std::vector<TTableBrowserForm*> BrowserWindows() const;

 private:
  void on_Show(TObject* Sender);

  TCustomConnection* connection_;
  TDockSite* dockPanel_;
  Owned<TDockingDesktop> desktop_;
  Owned<TComponent> factory_;
};

class TPresentationEdit : public TPresentation {
  KALO_CLASS(TPresentationEdit, TPresentation)
 public:
  TPresentationEdit(TComponent* AOwner, TCustomConnection* Connection);

  // Then a window that takes the focus makes its table the presentation's;
  // the stored focused window does so at once.
  void LoadFromFactory(TComponent* Factory) override;
  // The presentation's table.
  const std::string& TableName() const { return tableName_; }
  TButton* OkButton() const { return btnOk_; }
  TEdit* TableNameEdit() const { return tableNameEdit_; }
  TEdit* PresentationNameEdit() const { return presentationName_; }

  // Stores the desktop under the presentation's table and the name typed,
  // then closes the form with OK. Raises EError, storing nothing, with
  // _SEmptyPresentationName for an empty name and _SPresentationWithoutTable
  // while no window gave its table; a stored desktop of that name is
  // replaced only when the user agrees. When the store does not give the
  // desktop back afterwards (no store, or it kept nothing) raises EError
  // _SPresentationNotStored and the form stays open.
  void Save();

  // Asks the database services for the choice of a stored presentation
  // and edits the chosen one; nothing when no service offers the choice.
  static void EditLayout(TCustomConnection* Connection);

 private:
  void SetTableFrom(TTableBrowserForm* Window);
  void hnd_BrowserEnter(TComEvent& Event);
  void on_OkClick(TObject* Sender);

  TButton* btnOk_;
  TEdit* tableNameEdit_;
  TEdit* presentationName_;
  std::string tableName_;
};

class TPresentationChoice : public TPresentation {
  KALO_CLASS(TPresentationChoice, TPresentation)
 public:
  using TPresentation::TPresentation;

  void SetTableName(const std::string& Value) { tableName_ = Value; }
  const std::string& TableName() const { return tableName_; }
  void LoadFromFactory(TComponent* Factory) override;
  void LoadDockInfoFromFactory() override;
  // The first browser of a window of the form that shows the table; nil
  // when none does.
  TTableBrowser* TableBrowser() const;

 private:
  std::string tableName_;
};

class TCommonChoicePresentationForm : public TForm {
  KALO_CLASS(TCommonChoicePresentationForm, TForm)
 public:
  // Loads the form (no owner). A derived class calls Prepare at the end of
  // its constructor, once its overrides answer.
  explicit TCommonChoicePresentationForm(TCustomConnection* Connection);
  ~TCommonChoicePresentationForm() override;

  // Shows the presentations of the table now selected in the list.
  virtual void RequeryLayouts() = 0;
  // The frame that holds the browser "LayoutBrowser".
  virtual std::string GetLayoutFrameId() = 0;
  // A new sorted list of the tables that have presentations (the caller's).
  virtual TStringList* CreateTablesWithLayouts() = 0;
  // An implementation fills the three results after the user confirmed and
  // answers mrOk, and answers mrCancel when no presentation is listed.
  virtual TModalResult ShowModal() { return TForm::ShowModal(); }

  TMDBGrid* Grid() const { return grid_; }
  TDataSource* DataSource() const { return dataSource_; }
  TControlLoader* Loader() const { return loader_; }
  TTableBrowser* LayoutBrowser() const { return layoutBrowser_; }
  TInMemoryDataSet* TableList() const { return tableList_.get(); }
  TIdleClient* IdleClient() const { return idleClient_; }
  TCustomConnection* Connection() const { return connection_; }

  std::string ChosenTableName;
  std::string ChosenPresentationName;
  std::string ChosenTableTitle;

 protected:
  // Loads the frame of the layout browser, builds the table list of the
  // tables with presentations and binds the grid, the idle re-filtering and
  // the incremental search.
  void Prepare();

 private:
  bool HasLayouts(TSubSchema* Table);
  void IdleRequery();
  void hnd_BrowserKeyDown(TComEvent& Event);
  void hnd_FirstOpen(TComEvent& Event);
  void hnd_ListScrolled(TComEvent& Event);
  void hnd_ListDataEvent(TComEvent& Event);

  TCustomConnection* connection_;
  TMDBGrid* grid_;
  TDataSource* dataSource_;
  TControlLoader* loader_;
  TTableBrowser* layoutBrowser_ = nullptr;
  TIdleClient* idleClient_ = nullptr;  // owned
  Owned<TInMemoryDataSet> tableList_;
  TStringList* tablesWithLayouts_ = nullptr;  // only while the list is built
};

// Registers the stored desktops' window (GetFormForLayout and GetBrowser)
// and the windows menu's presentation commands (true), or takes them away.
void InstallPresentations(bool Install);
