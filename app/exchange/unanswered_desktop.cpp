#include "app/exchange/unanswered_desktop.h"

#include "app/workspace/workspace_slots.h"
#include "core/streams/stream_routines.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "dblayer/requests/requests.h"
#include "platform/classes/dataset.h"
#include "platform/classes/handle_stream.h"
#include "platform/classes/memory_stream.h"
#include "platform/classes/stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/requests/edit_requests.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/input/data_utils.h"
#include "uiframework/requests/recover_request.h"
#include "uiframework/requests/req_factories.h"
#include "uiframework/shell/desktop_file.h"

const char* const kUnansweredRegistrationsMessage =
    "В базе данных имеются регистрации, сведения о которых не переданы в МВД. Или переданы, но "
    "ответ об их загрузке не получен. Эти регистрации будут выгружены повторно в следующем "
    "экспорте данных.";

TOpenDesktopByCondition::TOpenDesktopByCondition(TCustomConnection* Connection,
                                                 const std::vector<std::string>& Tables,
                                                 const std::string& Message,
                                                 const std::string& FileName)
    : connection_(Connection),
      file_(new TFileStream(FileName, fmOpenRead | fmShareDenyWrite)),
      message_(Message),
      fileName_(FileName) {
  for (const std::string& table : Tables) states_.emplace_back(table, 0);
}

TOpenDesktopByCondition::~TOpenDesktopByCondition() = default;

void TOpenDesktopByCondition::OpenIfNeeded() {
  const std::string binary = DesktopFileToBinary(ReadToEnd(file_.get()));
  TMemoryStream in;
  in.WriteBuffer(binary.data(), static_cast<int32_t>(binary.size()));
  in.SetPosition(0);
  Owned<TDesktopFactory> desktop(DesktopFactoryFromBinary(in));
  const auto missing = [&](const std::string& table) {
    return EOpenDesktopByConditionError(
        Format("В обстановке %s отсутствует необходимое ограничение для таблицы %s. Обратитесь к "
               "разработчику.",
               fileName_.c_str(), table.c_str()));
  };
  for (int i = 0; i < desktop->ComponentCount(); ++i) {
    auto* browser = As<TTableBrowserFormFactory>(desktop->Components(i));
    if (browser == nullptr) continue;
    const std::string table = browser->TableName();
    auto state = states_.begin();
    while (state != states_.end() && !AnsiSameText(state->first, table)) ++state;
    if (state == states_.end()) continue;
    if (state->second != 0) {
      throw EOpenDesktopByConditionError(
          Format("В обстановке %s таблица %s задействована более одного раза. Обратитесь к "
                 "разработчику.",
                 fileName_.c_str(), state->first.c_str()));
    }
    auto* admin = As<TRequestFactory>(browser->FindComponent(kAdminRequestName));
    if (admin == nullptr) throw missing(state->first);
    Owned<tRootReq> request(RecoverRequest(admin, connection_, true));
    Owned<TDataSet> found(SelectByRequest(connection_, table, request.get()));
    state->second = found->IsEmpty() ? 1 : 2;
  }
  bool anyFound = false;
  for (const auto& [table, state] : states_) {
    if (state == 0) throw missing(table);
    anyFound = anyFound || state == 2;
  }
  if (!anyFound) return;
  MessageBox(os::AnsiToOem(message_), kMbKindWarning | kMbOk);
  file_->SetPosition(0);
  LoadDesktopFromFileStream(connection_, file_.release(), true, "", fileName_);
}

void OpenUnansweredRegistrationsDesktop(TCustomConnection* Connection) {
  MakeOwned<TOpenDesktopByCondition>(
      Connection, std::vector<std::string>{"REGISTRY", "REG_RF"}, kUnansweredRegistrationsMessage,
      AddBackSlash(GetStorageDir("WDS", Connection)) + kUnansweredDesktopFile)
      ->OpenIfNeeded();
}

namespace {
const bool kRegistered = (RegisterConnectionSlot("OpenUnansweredRegistrationsDesktop",
                                                 &OpenUnansweredRegistrationsDesktop),
                          true);
}  // namespace
