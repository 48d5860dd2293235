// The frame in which the system's plain texts are edited and viewed: an
// editor (find, replace, go to line, printing) and a print preview of the
// same lines, switchable by its popup menus. Other code drives it through
// two bus events sent on the frame: assign its source, export it as RTF.
// The text windows open a file in such a frame.
#pragma once

#include <string>
#include <string_view>

#include "platform/widgets/forms.h"

class TStream;

inline constexpr char kTextEditorFrame[] = "{6A156DC2-579E-4711-A9B1-A9BADFE527E7}";

// Assign the frame's source (on the frame; data: tEvent_TextEditor_AssignSource).
inline constexpr std::string_view kEvTextEditorAssignSource = "4OPTVS972";
struct tEvent_TextEditor_AssignSource {
  std::string FileName;      // a file, or empty for
  TStream* Stream = nullptr;  // the stream's rest
  bool ReadOnly = false;
};
// Export the previewed text as RTF (on the frame; data: tEvent_TextEditor_ExportToRTF).
inline constexpr std::string_view kEvTextEditorExportToRTF = "6KCKR58EM";
struct tEvent_TextEditor_ExportToRTF {
  std::string FileName;
};

inline constexpr char _SPreviewImpossible[] = "\rПредварительный просмотр невозможен.";
inline constexpr char _SEditorStringNotFound[] = "Строка '%s' не найдена";
inline constexpr char _SEditorReplaceNotFound[] = "Строка '%s' не найдена.";

// A new frame (the caller owns it) in edit or preview mode, for a text in
// the ANSI (1251) or the OEM (866) code page.
TFrame* BuildTextEditor(bool AnsiText, bool PreviewMode);
void AssignTextEditorSource(TComponent* Frame, const std::string& FileName, bool ReadOnly);
void AssignTextEditorSource(TComponent* Frame, TStream* Stream, bool ReadOnly);
void SendExportToRTF(TComponent* Frame, const std::string& FileName);

// A text file in a window of its own, editable; the start mode is the
// preview when the configuration's "ИспФильтр" is there and false. With
// Show the window goes onto a new desktop page and is shown. An error
// leaves no window and passes on.
TForm* EditOemFile(const std::string& FileName, const std::string& Caption, bool Show);
TForm* EditAnsiFile(const std::string& FileName, const std::string& Caption, bool Show);
