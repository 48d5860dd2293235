// PDF by template: a report prints the field elements of an XFDF document
// (the form data format of PDF); CreatePDFByTemplate wraps its lines into a
// whole document and lets the form-filling library merge it into the PDF
// form, which gives the result.
//
// XFDF written (UTF-8, CR LF lines):
//   <?xml version='1.0' encoding='utf-8'?>
//   <xfdf xmlns='http://ns.adobe.com/xfdf/' xml:space='preserve'>
//   <fields>
//   ... every line of the data stream, OEM -> ANSI -> UTF-8; the text from
//       a line's first "<value>" to its last "</value>" is escaped as XML
//       (one field a line), so data can neither break the document nor add
//       fields ...
//   </fields>
//   <f href='<template path, escaped>'/>
//   </xfdf>
// A document that is still not well-formed is refused before the merge.
//
// Paths are code page 1251 and reach the library as UTF-8.
#pragma once

#include <functional>
#include <string>

inline constexpr char _SITextInitError[] = "Ошибка инициализации библиотеки itext_tools.dll!";
inline constexpr char _SXfdfNotWellFormed[] =
    "Данные формы PDF не составляют правильный документ XFDF: %s";

// The library's entry point: merges the XFDF file into the template PDF and
// writes the result (paths in UTF-8). Its number is not examined.
using TXfdfMergeProc =
    std::function<int(const std::string& TemplateUtf8, const std::string& ResultUtf8,
                      const std::string& XfdfUtf8, bool Flag)>;
// Loads the form-filling library and answers its entry point (empty when
// the library lacks it). Set by the library that fills forms; unset, the
// library counts as missing.
extern std::function<TXfdfMergeProc()> LoadFormFillingLibrary;

// Loads the library once (under a lock). Without its entry point the first
// call raises EError _SITextInitError; the library then stays "loaded" and
// later calls do nothing.
void InitiTextInterface();
void DestroyiTextToolsInterface();
// InitiTextInterface, then the entry point; 0 when it is missing.
int xfdf_merge(const std::string& Template, const std::string& Result, const std::string& Xfdf,
               bool Flag);

// The XFDF document of DataBytes (a template data stream) for Template.
// Raises EError _SXfdfNotWellFormed when it is not well-formed.
std::string XfdfDocument(const std::string& DataBytes, const std::string& Template);

// Writes the XFDF of DataFile into a temporary file (deleted afterwards),
// deletes an old Result and merges. A failed merge leaves no result, which
// the caller reports.
void CreatePDFByTemplate(const std::string& DataFile, const std::string& Template,
                         const std::string& Result, bool Flag);
