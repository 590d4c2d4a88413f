# pv_embed(target file): compiles the bytes of `file` into `target` as
#   extern const unsigned char pv::data::<stem>[];  extern const std::size_t pv::data::<stem>_size;
# where <stem> is the file name without its extension.
set(PV_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake)

function(pv_embed target file)
  get_filename_component(stem ${file} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded/${stem}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${out} -DSYMBOL=${stem} -P ${PV_EMBED_SCRIPT}
    DEPENDS ${file} ${PV_EMBED_SCRIPT}
    COMMENT "Embedding ${stem}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
