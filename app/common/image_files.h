// Picture files of document scans: their format told by the first bytes
// (never by the file name) and scans re-encoded as JPEG before they are
// stored.
#pragma once

#include <cstdint>
#include <string>

class TStream;

// The format numbers the stored scans and the callers use.
enum TImageFormat : int32_t {
  ifUnknown = 0,
  ifTIFF = 1,
  ifGIF = 2,
  ifJPEG = 3,
  ifBMP = 6,
  ifPNG = 8,
};

// The format whose signature the bytes begin with; ifUnknown for empty,
// short or other bytes.
TImageFormat DetectImageFormat(const std::string& head);
// Reads only the first bytes of the stream from its start; the position is
// left where it was.
TImageFormat DetectImageStreamFormat(TStream& stream);
// ifUnknown for a missing or unreadable file.
TImageFormat DetectImageFileFormat(const std::string& FileName);

// The file's format is one of the recognised ones.
bool IsKnownImageFile(const std::string& FileName);
bool IsJpegStream(TStream& Stream);
// Neither TIFF nor PNG: the formats that a scan is re-encoded from.
bool FindImageStreamFormat(TStream& Stream);
bool IsConvertibleImageFile(const std::string& FileName);

// The picture of Source (read from its start) as JPEG into Target from its
// start; Target is cut to the written length and rewound. A JPEG keeps its
// own quality, other formats get the configured scan quality. A damaged or
// unknown picture raises (EJpegFormatError, or EError of the bitmap reader)
// and leaves Target untouched.
void RecompressScanToJpeg(TStream& Source, TStream& Target);
// Name with its extension replaced by (or, without one, followed by) ".JPG":
// the name of a scan re-encoded as JPEG.
std::string WithJpgExtension(const std::string& Name);
