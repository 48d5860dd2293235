#include "dbui/backup/backup_stage.h"

#include "lib/progress/progress.h"

tBackupStage::tBackupStage(tProgress* Progress, std::string Title)
    : progress_(Progress), title_(std::move(Title)) {
  if (progress_ != nullptr) {
    progress_->SetRatio(0);
    progress_->SetText(title_);
  }
}

tBackupStage::~tBackupStage() {
  if (progress_ == nullptr) return;
  progress_->UpdateCurrent(progress_->Min());
  progress_->UpdateText("");
}

void tBackupStage::Text(const std::string& Text) {
  if (progress_ != nullptr) progress_->SetText(title_ + Text);
}

void tBackupStage::CachedText(const std::string& Text) {
  if (progress_ != nullptr) progress_->SetCachedText(title_ + Text);
}

void tBackupStage::Ratio(int64_t Done, int64_t Total) {
  if (progress_ != nullptr && Total > 0) progress_->SetRatio(float(double(Done) / double(Total)));
}

void tBackupStage::Update() {
  if (progress_ != nullptr) progress_->UpdateE();
}
