# Writes the date of the build ("dd.mm.yyyy"; SOURCE_DATE_EPOCH, when set,
# gives it for a reproducible build) into the header OUT as KALO_BUILD_DATE.
# The file is written only when the date changed, so that a second build of
# the same day compiles nothing again.
string(TIMESTAMP date "%d.%m.%Y")
set(text "#define KALO_BUILD_DATE \"${date}\"\n")
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
