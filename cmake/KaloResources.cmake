# Resources embedded at build time: every file resources/<library>/<type>/<file>
# becomes a generated source of that library which registers it, when the
# library loads, in the module resource table (core/sys/resources.h) under
# the library's load address. See embed_resource.cpp for the file forms.
add_executable(kalo-embed-resource ${CMAKE_CURRENT_LIST_DIR}/embed_resource.cpp)
target_link_libraries(kalo-embed-resource PRIVATE kalo-core)

# One file as the resource <type>/<name> of the target.
function(kalo_embed_file target file relative)
  string(MAKE_C_IDENTIFIER ${relative} id)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/resources/${target}/${id}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND kalo-embed-resource ${file} ${relative} ${out}
    DEPENDS kalo-embed-resource ${file}
    COMMENT "Embedding ${relative} into ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

function(kalo_embed_resources target)
  set(root ${CMAKE_SOURCE_DIR}/resources/${target})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${root}/*)
  foreach(file ${files})
    file(RELATIVE_PATH relative ${root} ${file})
    kalo_embed_file(${target} ${file} ${relative})
  endforeach()
endfunction()
