# Compiles every GLSL source (*.vert, *.frag, *.comp) of a folder into SPIR-V files named
# <stem>.<stage>.spv in the run folder's Resources/Shaders/Compiled/, as one custom target.
# Hand-written SPIR-V (<stem>.<stage>.spvasm, for modules that GLSL cannot express) is assembled
# into the same place.
find_program(SPIRV_AS spirv-as REQUIRED)

function(zetorvin_compile_shaders target source_dir)
  file(GLOB _sources CONFIGURE_DEPENDS ${source_dir}/*.vert ${source_dir}/*.frag ${source_dir}/*.comp)
  file(GLOB _assembly CONFIGURE_DEPENDS ${source_dir}/*.spvasm)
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
  foreach(_src ${_assembly})
    get_filename_component(_name ${_src} NAME_WLE)
    set(_out ${_out_dir}/${_name}.spv)
    add_custom_command(
      OUTPUT ${_out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_out_dir}
      COMMAND ${SPIRV_AS} --target-env vulkan1.2 -o ${_out} ${_src}
      DEPENDS ${_src}
      COMMENT "spirv-as ${_name}"
      VERBATIM)
    list(APPEND _outputs ${_out})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${_outputs})
endfunction()
