// The exception classes of the archive: its format, its streams, the writer
// and the reader. Callers tell the conditions apart by class.
#pragma once

#include "core/exceptions/exceptions.h"

#define KALO_ARCHIVE_ERROR(Self, Parent) \
  class Self : public Parent {           \
    KALO_EXCEPTION(Self, Parent)         \
   public:                               \
    using Parent::Parent;                \
  };

KALO_ARCHIVE_ERROR(EArchiver, ESException)
KALO_ARCHIVE_ERROR(EWrongTypeId, EArchiver)
KALO_ARCHIVE_ERROR(EArchiveContent, EArchiver)
KALO_ARCHIVE_ERROR(EArchiveContent_ContentResourceNotFound, EArchiveContent)
KALO_ARCHIVE_ERROR(EArchiver_InvalidResourceName, EArchiver)
KALO_ARCHIVE_ERROR(EArchiver_CantConcurentStore, EArchiver)
KALO_ARCHIVE_ERROR(EArchiver_InvalidVolumeSize, EArchiver)
KALO_ARCHIVE_ERROR(EArchiver_UndefinedNewVolumeStream, EArchiver)
KALO_ARCHIVE_ERROR(EArchiver_CantEncryptContent, EArchiver)
KALO_ARCHIVE_ERROR(EArchiver_CantDecryptContent, EArchiver)
KALO_ARCHIVE_ERROR(EArchiver_ResourceAlreadyExists, EArchiver)
// A volume read back after its sync differs from what was written.
KALO_ARCHIVE_ERROR(EArchiver_VolumeNotWritten, EArchiver)

KALO_ARCHIVE_ERROR(EExtractor, ESException)
KALO_ARCHIVE_ERROR(EExtractor_ResourceNotFound, EExtractor)
KALO_ARCHIVE_ERROR(EExtractor_UndefinedVolumeStream, EExtractor)
KALO_ARCHIVE_ERROR(EExtractor_WrongVolume, EExtractor)
KALO_ARCHIVE_ERROR(EExtractor_ContentIsEmpty, EExtractor)
KALO_ARCHIVE_ERROR(EGroupExtractor_NoOpenedResource, EExtractor)
KALO_ARCHIVE_ERROR(EExtractor_VolumeWithoutContent, EExtractor_WrongVolume)
KALO_ARCHIVE_ERROR(EExtractor_WrongVolumeGUID, EExtractor_WrongVolume)
KALO_ARCHIVE_ERROR(EExtractor_WrongVolumeNumber, EExtractor_WrongVolume)

// Packed data and the packing methods.
KALO_ARCHIVE_ERROR(ECompressStream, ESException)
KALO_ARCHIVE_ERROR(ECompressionStream_InvalidCompressionLevel, ECompressStream)
KALO_ARCHIVE_ERROR(ECompressDataError, ECompressStream)
// A failure of the LZMA coder itself (not of the data).
KALO_ARCHIVE_ERROR(ELZMAError, ECompressStream)

#undef KALO_ARCHIVE_ERROR
