// The stored description of one desktop and its file form (".wds").
//
// A desktop is described by a TDesktopFactory: the dock site's size and
// caption when saved, the component name of the window that had the focus,
// the dock layout as raw bytes ("DockInfo"), and one owned window factory
// per window, in dock order. The window factories belong to the windows'
// own kinds (browsers, cards, reports); each registers its class here so
// that desktop files may name it.
//
// File form: UTF-8 XML with the declaration, two blanks a level, CR LF:
//
//   <?xml version="1.0" encoding="utf-8"?>
//   <DeskTop>
//     <Container is="serialized object" name="Workspace" class="TDesktopFactory">
//       <property name="Width" type="int16" value="1000"/>
//       ...
//       <property name="DockInfo" type="binary">0A1B...</property>
//       <object name="..." class="<window factory>" ...>...</object>
//     </Container>
//   </DeskTop>
//
// "Container" is the root of the serialized-object XML (object_xml.h) of the
// factory's binary component stream. Readers ignore the root's name and take
// the first "Container" under it. Desktop files travel between users, so a
// file is read as outside input: no DTD or entities beyond XML's own, bounded
// nesting, and only TDesktopFactory and the registered window factory
// classes may be created. Files are replaced whole (copy, sync, rename).
#pragma once

#include <string>

#include "descriptions/components/factory.h"
#include "uiframework/datasets/object_xml.h"

inline constexpr char kDesktopFactoryName[] = "Workspace";

class TDesktopFactory : public factory::tSComponent {
  KALO_CLASS(TDesktopFactory, factory::tSComponent)
 public:
  TDesktopFactory() : TDesktopFactory(nullptr) {}
  explicit TDesktopFactory(TComponent* Owner);

  int32_t Width() const { return width_; }
  void SetWidth(int32_t Value) { width_ = Value; }
  int32_t Height() const { return height_; }
  void SetHeight(int32_t Value) { height_ = Value; }
  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& Value) { caption_ = Value; }
  std::string FocusedWindowName() const { return focused_; }
  void SetFocusedWindowName(const std::string& Value) { focused_ = Value; }
  // The dock layout as the dock site wrote it; empty when none.
  const std::string& DockInfo() const { return dockInfo_; }
  void SetDockInfo(std::string Value) { dockInfo_ = std::move(Value); }

  void DefineProperties(TFiler* Filer) override;

 private:
  void ReadDockInfo(TStream* Stream);
  void WriteDockInfo(TStream* Stream);

  int32_t width_ = 0;
  int32_t height_ = 0;
  std::string caption_;
  std::string focused_;
  std::string dockInfo_;
};

// Makes a window factory class creatable from desktop files. Registering a
// class twice is harmless.
void RegisterDesktopWindowFactory(TClass Class);
// Lets desktop files hold the classes named: what window factories keep
// inside themselves (stored requests, layouts). Reading still needs each
// class registered by name.
void AllowInDesktopFiles(const TObjectXMLClasses& Names);
// TDesktopFactory and every registered window factory class.
const TObjectXMLClasses& DesktopFileClasses();

// The binary component stream of Factory, and a new factory read from one
// (the caller's). A stream whose root is no TDesktopFactory raises
// EObjectXML "Файл не содержит описания рабочего стола."; a class outside
// DesktopFileClasses raises EObjectXML before anything is created.
std::string DesktopFactoryToBinary(TComponent* Factory);
TDesktopFactory* DesktopFactoryFromBinary(TStream& Stream);

// The file form of a binary description, and back. Reading raises
// EDOMParseError for a document that does not parse (or declares a DTD),
// EObjectXML for one without "Container" and for a class outside the list.
std::string DesktopBinaryToFile(TStream& Binary);
std::string DesktopFileToBinary(const std::string& FileBytes);

// Makes Path hold exactly Bytes so that a crash at any step leaves the old
// file or the new one whole. Raises EFCreateError "Не удалось сохранить
// рабочий стол в файл <path>: <reason>" when it cannot.
void WriteDesktopFile(const std::string& Path, const std::string& Bytes);
