# Compiles every GLSL source (*.vert, *.frag, *.comp) of a folder into SPIR-V files named
# <stem>.<stage>.spv in the run folder's Resources/Shaders/Compiled/, as one custom target.
function(zetorvin_compile_shaders target source_dir)
  file(GLOB _sources CONFIGURE_DEPENDS ${source_dir}/*.vert ${source_dir}/*.frag ${source_dir}/*.comp)
  file(GLOB _includes CONFIGURE_DEPENDS ${source_dir}/*.glsl ${CMAKE_SOURCE_DIR}/shaders/*.glsl)
  set(_out_dir ${ZETORVIN_RESOURCES_DIR}/Shaders/Compiled)
  set(_outputs)
  foreach(_src ${_sources})
    get_filename_component(_name ${_src} NAME)
    set(_out ${_out_dir}/${_name}.spv)
    add_custom_command(
      OUTPUT ${_out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_out_dir}
      COMMAND ${GLSLC} --target-env=vulkan1.2 -Werror -O -I ${CMAKE_SOURCE_DIR}/shaders -o ${_out} ${_src}
      DEPENDS ${_src} ${_includes}
      COMMENT "glslc ${_name}"
      VERBATIM)
    list(APPEND _outputs ${_out})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${_outputs})
endfunction()
