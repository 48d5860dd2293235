// Exceptions and message texts of the component framework's streams, lists
// and wait objects. Each exception carries only its message; the streams
// decorate the message with their state before raising (see tStream::IOError).
// The classes that the class library already has are shared with it, so a
// handler of EStreamError catches the failures of both stream families.
#pragma once

#include <string>

// One hierarchy with the class library: the stream, filer, parser, list and
// component errors are its classes (stream.h, class_errors.h).
#include "platform/classes/class_errors.h"
#include "platform/classes/stream.h"
#include "platform/rtl/exception.h"

KALO_CLASSES_EXCEPTION(ETruncateError, EStreamError)
KALO_CLASSES_EXCEPTION(EReSizeError, EStreamError)
KALO_CLASSES_EXCEPTION(EFlushError, EStreamError)
KALO_CLASSES_EXCEPTION(EResNotFound, Exception)
KALO_CLASSES_EXCEPTION(EBitsError, Exception)
KALO_CLASSES_EXCEPTION(EObjectLinker, Exception)
KALO_CLASSES_EXCEPTION(ELoadObject, Exception)

// Message texts (placeholders as Format of platform/rtl/format.h takes them).
inline constexpr char _SFCreateError[] = "Невозможно создать файл";
inline constexpr char _SFOpenError[] = "Невозможно открыть файл";
inline constexpr char _SCantTruncate[] = "Невозможно усечь файл.";
inline constexpr char _SCantFlush[] = "Невозможно сбросить буфера.";
inline constexpr char _SLineTooLong[] = "Строка имеет слишком большую длину";
inline constexpr char _SReSizeError[] =
    "Не удалось изменить размер области файла маппированной в память (возможно нет места на "
    "диске)";
inline constexpr char _SMapViewOfFile[] =
    "Невозможно маппирование области (позиция: %d, длина: %d).";
inline constexpr char _SFileStreamIOError[] =
    "Ошибка ввода-вывода (поток файла).\r\n %s, имя файла \"%s\"";
inline constexpr char _SMappedFileError[] =
    "Поток образа файла\r\n%s\r\nИмя файла \"%s\"\r\nобработчик образа $%x\r\nпозиция в файле "
    "$%x\r\nразмер образа $%x";
inline constexpr char _SMemoryStreamError[] =
    "Поток в памяти\r\n%s\r\nобласть памяти %p\r\nразмер %d";
inline constexpr char _SResourceStreamError[] =
    "Поток ресурса\r\n%s\r\nМодуль \"%s\"\r\nРесурс \"%s\"";
inline constexpr char _SCantWriteResourceStreamError[] =
    "Поток ресурса открыт только на чтение, запись невозможна";
inline constexpr char _SResNotFound[] = "Ресурс %s не найден";
inline constexpr char _SCreateMutexError[] =
    "Не удалось создать объект синхронизации \"Mutex\" с именем \"%s\".";
inline constexpr char _SWaitObjects[] = "Не удалось выполнить ожидание события.";
