#include "uiframework/forms/input/scan_utils.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QBuffer>
#include <QImage>
#include <cstring>

#include "platform/os/codepage.h"
#include "platform/rtl/logging.h"
#include "platform/widgets/stdctrls.h"

namespace {

// The scanner chosen in TwainSelectSource (SANE's device name), the default
// of index -1 for the rest of the program's run.
std::string g_defaultDevice;

[[noreturn]] void RaiseStatus(SANE_Status Status) {
  throw ETwainError(std::string(_SErrorTwain) + os::Utf8ToCp1251(sane_strstatus(Status)));
}
void Check(SANE_Status Status) {
  if (Status != SANE_STATUS_GOOD) RaiseStatus(Status);
}

struct TScannerEntry {
  std::string Device;  // SANE's name, to open it by
  std::string Model;   // shown and matched (1251)
};

// SANE started for one operation: the scanners it sees.
class TSaneSession {
 public:
  TSaneSession() {
    SANE_Int version = 0;
    Check(sane_init(&version, nullptr));
  }
  ~TSaneSession() { sane_exit(); }
  TSaneSession(const TSaneSession&) = delete;
  TSaneSession& operator=(const TSaneSession&) = delete;

  std::vector<TScannerEntry> Scanners() {
    const SANE_Device** list = nullptr;
    // Local scanners only: probing the network would stall the window.
    Check(sane_get_devices(&list, SANE_TRUE));
    std::vector<TScannerEntry> out;
    for (int i = 0; list != nullptr && list[i] != nullptr; ++i)
      out.push_back({list[i]->name, os::Utf8ToCp1251(list[i]->model != nullptr ? list[i]->model : "")});
    return out;
  }
};

// An open scanner; a scan in progress is cancelled and the scanner closed
// when it goes.
class TSaneScanner {
 public:
  explicit TSaneScanner(const std::string& Device) { Check(sane_open(Device.c_str(), &handle_)); }
  ~TSaneScanner() {
    sane_cancel(handle_);
    sane_close(handle_);
  }
  TSaneScanner(const TSaneScanner&) = delete;
  TSaneScanner& operator=(const TSaneScanner&) = delete;

  // The sources the scanner offers (flatbed, feeder, ...); empty when it
  // names none.
  std::vector<std::string> Sources() {
    std::vector<std::string> out;
    const SANE_Option_Descriptor* d = SourceOption();
    if (d != nullptr && d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
      for (int i = 0; d->constraint.string_list[i] != nullptr; ++i)
        out.push_back(d->constraint.string_list[i]);
    return out;
  }
  std::string Source() {
    const SANE_Option_Descriptor* d = SourceOption();
    if (d == nullptr || d->size <= 0) return {};
    std::string value(static_cast<size_t>(d->size), '\0');
    if (sane_control_option(handle_, sourceIndex_, SANE_ACTION_GET_VALUE, value.data(), nullptr) !=
        SANE_STATUS_GOOD)
      return {};
    value.resize(std::strlen(value.c_str()));
    return value;
  }
  void SetSource(const std::string& Value) {
    if (SourceOption() == nullptr) return;
    std::string value = Value;
    Check(sane_control_option(handle_, sourceIndex_, SANE_ACTION_SET_VALUE, value.data(), nullptr));
  }
  // Whether the selected source feeds several sheets.
  bool Feeds() {
    const std::string value = Source();
    return value.find("Feeder") != std::string::npos || value.find("ADF") != std::string::npos;
  }

  // One page into Bitmap; false when the feeder is empty or the scan was
  // cancelled.
  bool ReadPage(TBitmap& Bitmap) {
    QImage image;
    SANE_Parameters p{};
    for (bool first = true;; first = false) {
      SANE_Status status = sane_start(handle_);
      if (first && (status == SANE_STATUS_NO_DOCS || status == SANE_STATUS_CANCELLED)) return false;
      Check(status);
      Check(sane_get_parameters(handle_, &p));
      std::string bytes = ReadFrame();
      if (!AddFrame(image, p, bytes)) throw ETwainError(std::string(_SErrorTwain) + kBadImage);
      if (p.last_frame) break;
    }
    Bitmap.SetImage(image);
    return true;
  }

 private:
  const SANE_Option_Descriptor* SourceOption() {
    for (SANE_Int i = 1;; ++i) {
      const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, i);
      if (d == nullptr) return nullptr;
      if (d->name != nullptr && std::strcmp(d->name, SANE_NAME_SCAN_SOURCE) == 0 &&
          d->type == SANE_TYPE_STRING && SANE_OPTION_IS_ACTIVE(d->cap)) {
        sourceIndex_ = i;
        return d;
      }
    }
  }

  static constexpr char kBadImage[] = "Сканер вернул изображение с некорректным форматом.";

  std::string ReadFrame() {
    std::string bytes;
    SANE_Byte buffer[64 * 1024];
    for (;;) {
      SANE_Int length = 0;
      SANE_Status status = sane_read(handle_, buffer, sizeof buffer, &length);
      if (status == SANE_STATUS_EOF) return bytes;
      Check(status);
      bytes.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
    }
  }

  // The sample of 8 bits at Index of a line (16-bit samples in the host's
  // order give their high byte).
  static uint8_t Sample(const uint8_t* line, int Index, int Depth) {
    if (Depth == 16) {
      uint16_t v;
      std::memcpy(&v, line + 2 * Index, 2);
      return static_cast<uint8_t>(v >> 8);
    }
    if (Depth == 1) return (line[Index / 8] & (0x80 >> (Index % 8))) != 0 ? 0 : 255;
    return line[Index];
  }

  // Adds a frame of the page to Image (made on the first); false for
  // parameters that make no picture.
  static bool AddFrame(QImage& Image, const SANE_Parameters& p, const std::string& Bytes) {
    const bool rgb = p.format == SANE_FRAME_RGB;
    const int channels = rgb ? 3 : 1;
    if (p.pixels_per_line <= 0 || p.bytes_per_line <= 0 ||
        (p.depth != 1 && p.depth != 8 && p.depth != 16) || (rgb && p.depth == 1))
      return false;
    const int64_t needed = (static_cast<int64_t>(p.pixels_per_line) * channels * p.depth + 7) / 8;
    if (p.bytes_per_line < needed) return false;
    const int lines = static_cast<int>(Bytes.size() / static_cast<size_t>(p.bytes_per_line));
    if (lines <= 0 || (p.lines > 0 && lines < p.lines)) return false;
    if (Image.isNull() || Image.width() != p.pixels_per_line || Image.height() != lines) {
      Image = QImage(p.pixels_per_line, lines, QImage::Format_RGB888);
      if (Image.isNull()) return false;
      Image.fill(Qt::black);
    }
    const int plane = p.format == SANE_FRAME_RED ? 0 : p.format == SANE_FRAME_GREEN ? 1 : 2;
    for (int y = 0; y < lines; ++y) {
      const auto* line = reinterpret_cast<const uint8_t*>(Bytes.data()) +
                         static_cast<size_t>(y) * static_cast<size_t>(p.bytes_per_line);
      uint8_t* out = Image.scanLine(y);
      for (int x = 0; x < p.pixels_per_line; ++x) {
        if (rgb) {
          for (int c = 0; c < 3; ++c) out[3 * x + c] = Sample(line, 3 * x + c, p.depth);
        } else if (p.format == SANE_FRAME_GRAY) {
          out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = Sample(line, x, p.depth);
        } else {
          out[3 * x + plane] = Sample(line, x, p.depth);
        }
      }
    }
    return true;
  }

  SANE_Handle handle_ = nullptr;
  SANE_Int sourceIndex_ = 0;
};

// The scanner of Index in List: the program's default for -1 or an index
// beyond the list, else the first.
const TScannerEntry& ScannerOf(const std::vector<TScannerEntry>& List, int Index) {
  if (Index >= 0 && Index < static_cast<int>(List.size())) return List[static_cast<size_t>(Index)];
  for (const TScannerEntry& e : List)
    if (e.Device == g_defaultDevice) return e;
  return List.front();
}

[[noreturn]] void RaiseNoScanner() {
  EError e(_SNoScannerInstalled);
  LogException(e);
  throw e;
}

int ReadPages(TSaneScanner& Scanner, int Pages, const TScanImageProc& OnImage, TBitmap& Bitmap) {
  const bool feeds = Scanner.Feeds();
  int read = 0;
  while (read < Pages && Scanner.ReadPage(Bitmap)) {
    ++read;
    if (OnImage) OnImage(&Bitmap);
    if (!feeds) break;
  }
  return read;
}

// The window of one scanner: its model name, "Сканировать" and "Закрыть".
// A scan in the stop-after-first mode closes it with the page.
class TScanSourceForm : public TForm {
 public:
  TScanSourceForm(TSaneScanner& Scanner, const std::string& Model, const TScanImageProc& OnImage,
                  bool StopAfterFirst, TBitmap& Bitmap)
      : TForm(nullptr),
        scanner_(Scanner),
        onImage_(OnImage),
        stopAfterFirst_(StopAfterFirst),
        bitmap_(Bitmap) {
    SetCaption(_SScanSourceCaption);
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(320);
    SetClientHeight(90);
    SetName("ScanSourceForm");
    auto* label = new TLabel(this);
    label->SetName("Label_Scanner");
    label->SetParent(this);
    label->SetBounds(12, 6, 296, 18);
    label->SetCaption(Model);
    // The sheets may come from the glass or the feeder, as the scanner offers.
    const std::vector<std::string> sources = Scanner.Sources();
    if (!sources.empty()) {
      source_ = new TComboBox(this);
      source_->SetName("ComboBox_Source");
      source_->SetParent(this);
      source_->SetBounds(12, 26, 296, 22);
      const std::string current = Scanner.Source();
      for (size_t i = 0; i < sources.size(); ++i) {
        source_->Items()->Add(os::Utf8ToCp1251(sources[i]));
        if (sources[i] == current) source_->SetItemIndex(static_cast<int32_t>(i));
      }
      sources_ = sources;
    }
    auto* scan = new TButton(this);
    scan->SetName("Button_Scan");
    scan->SetParent(this);
    scan->SetBounds(120, 56, 100, 26);
    scan->SetCaption("&Сканировать");
    scan->SetDefault(true);
    InstallEventHandler(scan, kEvControlClick,
                        TComEventHandler::Bind<&TScanSourceForm::hnd_Scan>(this));
    auto* close = new TButton(this);
    close->SetName("Button_Close");
    close->SetParent(this);
    close->SetBounds(228, 56, 80, 26);
    close->SetCaption("&Закрыть");
    close->SetCancel(true);
    close->SetModalResult(mrCancel);
  }
  bool Delivered() const { return delivered_; }

 private:
  void hnd_Scan(TComEvent&) {
    if (source_ != nullptr && source_->ItemIndex() >= 0)
      scanner_.SetSource(sources_[static_cast<size_t>(source_->ItemIndex())]);
    const int read = ReadPages(scanner_, stopAfterFirst_ ? 1 : INT32_MAX, onImage_, bitmap_);
    if (stopAfterFirst_ && read > 0) {
      delivered_ = true;
      SetModalResult(mrOk);
    }
  }

  TSaneScanner& scanner_;
  const TScanImageProc& onImage_;
  bool stopAfterFirst_;
  TBitmap& bitmap_;
  bool delivered_ = false;
  TComboBox* source_ = nullptr;
  std::vector<std::string> sources_;
};

}  // namespace

std::vector<std::string> GetScannerNames() {
  TSaneSession session;
  std::vector<std::string> out;
  for (const TScannerEntry& e : session.Scanners()) out.push_back(e.Model);
  return out;
}

void GetTwainSourceList(TStrings* Strings) {
  if (Strings == nullptr) return;
  Strings->Clear();
  for (const std::string& name : GetScannerNames()) Strings->Add(name);
}

bool TwainSelectSource(TCustomForm* Form, std::string* Chosen) {
  TSaneSession session;
  const std::vector<TScannerEntry> list = session.Scanners();
  TForm dialog(nullptr);
  dialog.SetCaption(_SSelectSourceCaption);
  dialog.SetBorderStyle(bsDialog);
  dialog.SetPosition(Form != nullptr ? poOwnerFormCenter : poMainFormCenter);
  dialog.SetClientWidth(320);
  dialog.SetClientHeight(200);
  auto* box = new TListBox(&dialog);
  box->SetName("ListBox_Scanners");
  box->SetParent(&dialog);
  box->SetBounds(8, 8, 304, 150);
  for (const TScannerEntry& e : list) box->Items()->Add(e.Model);
  int current = 0;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].Device == g_defaultDevice) current = static_cast<int>(i);
  if (!list.empty()) box->SetItemIndex(current);
  auto* ok = new TButton(&dialog);
  ok->SetName("Button_OK");
  ok->SetParent(&dialog);
  ok->SetBounds(144, 166, 80, 26);
  ok->SetCaption("OK");
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  auto* cancel = new TButton(&dialog);
  cancel->SetName("Button_Cancel");
  cancel->SetParent(&dialog);
  cancel->SetBounds(232, 166, 80, 26);
  cancel->SetCaption("Отмена");
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  if (dialog.ShowModal() != mrOk) return false;
  const int index = box->ItemIndex();
  if (index < 0 || index >= static_cast<int>(list.size())) return false;
  g_defaultDevice = list[static_cast<size_t>(index)].Device;
  if (Chosen != nullptr) *Chosen = list[static_cast<size_t>(index)].Model;
  return true;
}

void TwainCapture(int Index, TCustomForm* /*Form*/, const TScanImageProc& OnImage,
                  bool StopAfterFirst, Owned<TBitmap>& Bitmap) {
  Bitmap.reset();
  TSaneSession session;
  const std::vector<TScannerEntry> list = session.Scanners();
  if (list.empty()) RaiseNoScanner();
  const TScannerEntry& entry = ScannerOf(list, Index);
  TSaneScanner scanner(entry.Device);
  auto bitmap = MakeOwned<TBitmap>();
  TScanSourceForm window(scanner, entry.Model, OnImage, StopAfterFirst, *bitmap);
  window.ShowModal();
  if (StopAfterFirst && window.Delivered()) Bitmap = std::move(bitmap);
}

void TwainCaptureByName(const std::string& Name, TCustomForm* Form, const TScanImageProc& OnImage,
                        bool StopAfterFirst, Owned<TBitmap>& Bitmap) {
  int index = -1;
  {
    TSaneSession session;
    const std::vector<TScannerEntry> list = session.Scanners();
    if (list.empty()) RaiseNoScanner();
    const std::string key = Name.substr(0, kScannerNameLength);
    for (size_t i = 0; i < list.size() && !key.empty(); ++i)
      if (list[i].Model.substr(0, kScannerNameLength) == key) {
        index = static_cast<int>(i);
        break;
      }
  }
  TwainCapture(index, Form, OnImage, StopAfterFirst, Bitmap);
}

void TwainCaptureDefault(TCustomForm* Form, const TScanImageProc& OnImage, bool StopAfterFirst,
                         Owned<TBitmap>& Bitmap) {
  TwainCapture(-1, Form, OnImage, StopAfterFirst, Bitmap);
}

void TwainCaptureTest(TCustomForm* Form, int Index) {
  Owned<TBitmap> bitmap;
  TwainCapture(Index, Form, {}, true, bitmap);
}

void ScanPages(int Index, int Pages, const TScanImageProc& OnImage) {
  TSaneSession session;
  const std::vector<TScannerEntry> list = session.Scanners();
  if (list.empty()) RaiseNoScanner();
  TSaneScanner scanner(ScannerOf(list, Index).Device);
  TBitmap bitmap;
  ReadPages(scanner, Pages, OnImage, bitmap);
}

std::string CompressJpegBytes(const TGraphic* Graphic, uint8_t Quality, bool Grayscale) {
  if (Graphic == nullptr || Graphic->Empty()) return {};
  QImage work = Graphic->Image().convertToFormat(
      Grayscale ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!work.save(&buffer, "JPEG", Quality)) throw EInvalidGraphic("JPEG");
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

Owned<TJPEGImage> GetCompressJpeg(const TGraphic* Graphic, uint8_t Quality, bool Grayscale) {
  const std::string bytes = CompressJpegBytes(Graphic, Quality, Grayscale);
  if (bytes.empty()) return nullptr;
  auto jpeg = MakeOwned<TJPEGImage>();
  jpeg->LoadFromBytes(bytes);
  return jpeg;
}
