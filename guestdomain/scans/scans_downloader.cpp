#include "guestdomain/scans/scans_downloader.h"

#include <algorithm>
#include <vector>

#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "descriptions/schema/schema_intf.h"
#include "guestdomain/scans/scan_codecs.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/classes/handle_stream.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/cnf_hnd.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/datasets/request_datasets.h"

TScannedImagesDownloader::TScannedImagesDownloader(tProgress* Progress, std::string ProgressText,
                                                   std::string TempDir, std::string FilePrefix,
                                                   TCustomConnection* Connection)
    : TBaseScannedImagesProcess(Progress, std::move(ProgressText), std::move(TempDir),
                                std::move(FilePrefix)),
      Connection(Connection) {}

bool TScannedImagesDownloader::DownloadAll(const std::string& Table, const std::string& Condition) {
  Files.clear();
  Errors.clear();
  SCreateDirE(TempDir);
  Owned<TDataSet> rows(SelectByReqStr(Connection, Table, Condition));
  // The order of entry: date and time of entry, ties in the table's order.
  struct Entry {
    double Date, Time;
    int Position;
  };
  std::vector<Entry> order;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    order.push_back({rows->FieldByName("ДатаПост.")->AsFloat(),
                     rows->FieldByName("ВремяПост.")->AsFloat(), rows->RecNo()});
  }
  std::stable_sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) {
    return a.Date != b.Date ? a.Date < b.Date : a.Time < b.Time;
  });
  const int count = static_cast<int>(order.size());
  for (int i = 0; i < count; ++i) {
    UpdateProgress(Format("Получение изображений (запись %d из %d)", i + 1, count));
    rows->SetRecNo(order[i].Position);
    DownloadFile(rows.get());
  }
  return count > 0;
}

void TScannedImagesDownloader::DownloadFile(TDataSet* Row) {
  const int32_t key = GetFileId(Row);
  const std::string fileName = TempDir + CreateTempFileName(Row);
  try {
    TFileStream file(fileName, fmCreate);
    As<TBlobField>(Row->FieldByName("Binary"))->SaveToStream(&file);
    file.Close();
  } catch (Exception& e) {
    AddError(Format("Не удаётся сохранить скан №%d в файл %s. Исключение %s - %s", key,
                    fileName.c_str(), e.ClassName().c_str(), e.Message().c_str()),
             &e);
    return;
  }
  try {
    const std::string bytes = ReadScanFile(fileName);
    const int32_t format = DetectScanFormat(bytes);
    if (format != kScanFormatTIFF) {
      Files.push_back(MakeOwned<TScannedImageTempFile>(key, format, fileName));
      return;
    }
    // A page that cannot be read spoils the whole scan: none of its pages
    // goes to the export.
    std::vector<Owned<TScannedImageTempFile>> pages;
    bool readable = false;
    try {
      TTiffPages tiff(bytes);
      if (tiff.Count() == 1) {
        Files.push_back(MakeOwned<TScannedImageTempFile>(key, kScanFormatTIFF, fileName));
        return;
      }
      for (int i = 0; i < tiff.Count(); ++i) {
        const std::string page = Format("%s_%d.jpg", fileName.c_str(), i);
        pages.push_back(MakeOwned<TScannedImageTempFile>(key, kScanFormatJPEG, page));
        WriteScanFile(page, EncodeJpeg(tiff.Page(i), cnf_var_ScanJPEGQuality));
      }
      readable = !pages.empty();
    } catch (EScanFormatError&) {
      for (const auto& page : pages) SDeleteFile(page->FileName);
    }
    if (readable) {
      for (auto& page : pages) Files.push_back(std::move(page));
    } else {
      AddError(Format("Некорректные данные скана №%d в TIFF файле %s, возможно, файл повреждён",
                      key, fileName.c_str()));
    }
    DeleteFileE(fileName);
  } catch (Exception& e) {
    AddError(Format("Не удаётся получить скан №%d во временный файл %s для экспорта. "
                    "Исключение %s - %s",
                    key, fileName.c_str(), e.ClassName().c_str(), e.Message().c_str()),
             &e);
  }
}

int32_t TScannedImagesDownloader::GetFileId(TDataSet* Row) {
  ComPtr<ITableSpec> table;
  if (!TryExtractTableSpec(Row, table)) {
    table =
        GetTableSpecByName(GetIConnection(Connection)->GetDBSchemaSpec().get(), GetTableName(Row));
  }
  const std::string keyField = table->GetPrimaryKey()->GetFieldName();
  return Row->FieldByName(keyField)->AsInteger();
}

std::string TScannedImagesDownloader::CreateTempFileName(TDataSet* Row) {
  return Format("%s%d.dat", FilePrefix.c_str(), GetFileId(Row));
}
