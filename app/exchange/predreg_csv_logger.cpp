#include "app/exchange/predreg_csv_logger.h"

#include "guestdomain/common/log_writer.h"
#include "platform/rtl/format.h"

TPredRegCSVLogger::TPredRegCSVLogger(const std::string& FileName)
    : log_(MakeOwned<TLogWriter>(FileName)) {
  log_->Open();
  log_->Write(" ");
  log_->TimeStamp(0);
  log_->WriteHeader(_SPredRegCSVTitle);
}

TPredRegCSVLogger::~TPredRegCSVLogger() = default;

void TPredRegCSVLogger::Start(const std::string& FileName) {
  fileName_ = FileName;
  successes_.clear();
  errors_.clear();
  notes_.clear();
}

void TPredRegCSVLogger::AddNote(const std::string& Note) {
  notes_ += notes_.empty() ? Note : "\r\n" + Note;
}

void TPredRegCSVLogger::Write() {
  log_->Write(" ");
  log_->Write(Format("Импорт %s", fileName_.c_str()));
  log_->Write(Format("Принято успешно: %d", static_cast<int>(successes_.size())));
  for (const std::string& entry : successes_) log_->Write(entry);
  log_->Write(Format("Ошибки приёма: %d", static_cast<int>(errors_.size())));
  for (const std::string& entry : errors_) log_->Write(entry);
  if (!notes_.empty()) log_->Write(notes_);
}
