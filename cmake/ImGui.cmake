# Dear ImGui 1.92 with its GLFW and Vulkan backends. Either a vcpkg (or other CMake) package, or
# a source tree (the set-up script unpacks Debian's source package into third_party/imgui).
set(ZETORVIN_IMGUI_DIR "${CMAKE_SOURCE_DIR}/third_party/imgui" CACHE PATH "Dear ImGui source tree")
option(ZETORVIN_USE_IMGUI_PACKAGE "Use an installed imgui CMake package (vcpkg) instead of the source tree" OFF)

set(ZETORVIN_IMGUI_MIN_VERSION 19200)

if(ZETORVIN_USE_IMGUI_PACKAGE)
  find_package(imgui CONFIG REQUIRED)
  add_library(zetorvin_imgui INTERFACE)
  target_link_libraries(zetorvin_imgui INTERFACE imgui::imgui)
  get_target_property(_imgui_inc imgui::imgui INTERFACE_INCLUDE_DIRECTORIES)
  find_file(_imgui_header imgui.h PATHS ${_imgui_inc} PATH_SUFFIXES imgui NO_DEFAULT_PATH)
  # The UI font is read by the library's FreeType loader, which the package has only when it was
  # built with it.
  find_file(_imgui_freetype_header imgui_freetype.h PATHS ${_imgui_inc} PATH_SUFFIXES imgui
    NO_DEFAULT_PATH)
  if(NOT _imgui_freetype_header)
    message(FATAL_ERROR "The imgui package has no FreeType font loader (imgui_freetype.h): "
      "install it with its freetype feature (vcpkg: imgui[freetype])")
  endif()
else()
  set(_imgui_header "${ZETORVIN_IMGUI_DIR}/imgui.h")
  if(NOT EXISTS "${_imgui_header}")
    message(FATAL_ERROR "Dear ImGui not found in ${ZETORVIN_IMGUI_DIR}: run scripts/setup.sh, "
      "or set ZETORVIN_IMGUI_DIR, or ZETORVIN_USE_IMGUI_PACKAGE=ON with vcpkg")
  endif()
endif()

file(STRINGS "${_imgui_header}" _imgui_version_line REGEX "^#define IMGUI_VERSION_NUM +[0-9]+")
string(REGEX MATCH "[0-9]+$" ZETORVIN_IMGUI_VERSION_NUM "${_imgui_version_line}")
if(NOT ZETORVIN_IMGUI_VERSION_NUM OR ZETORVIN_IMGUI_VERSION_NUM LESS ZETORVIN_IMGUI_MIN_VERSION)
  message(FATAL_ERROR "Dear ImGui 1.92 or newer is required; ${_imgui_header} is version "
    "'${ZETORVIN_IMGUI_VERSION_NUM}'")
endif()
message(STATUS "Dear ImGui version number ${ZETORVIN_IMGUI_VERSION_NUM}")

# Fonts are read through FreeType (Debian's libfreetype-dev), which checks the tables it reads;
# the scene also asks it whether the UI font can draw the panel's text.
find_package(Freetype REQUIRED)

if(NOT ZETORVIN_USE_IMGUI_PACKAGE)
  add_library(zetorvin_imgui STATIC
    ${ZETORVIN_IMGUI_DIR}/imgui.cpp
    ${ZETORVIN_IMGUI_DIR}/imgui_draw.cpp
    ${ZETORVIN_IMGUI_DIR}/imgui_tables.cpp
    ${ZETORVIN_IMGUI_DIR}/imgui_widgets.cpp
    ${ZETORVIN_IMGUI_DIR}/imgui_demo.cpp
    ${ZETORVIN_IMGUI_DIR}/backends/imgui_impl_glfw.cpp
    ${ZETORVIN_IMGUI_DIR}/backends/imgui_impl_vulkan.cpp
    ${ZETORVIN_IMGUI_DIR}/misc/freetype/imgui_freetype.cpp)
  target_include_directories(zetorvin_imgui SYSTEM PUBLIC ${ZETORVIN_IMGUI_DIR}
    ${ZETORVIN_IMGUI_DIR}/backends ${ZETORVIN_IMGUI_DIR}/misc/freetype)
  # The font atlas then reads every font, the built-in one too, with the FreeType loader.
  target_compile_definitions(zetorvin_imgui PUBLIC IMGUI_ENABLE_FREETYPE)
  target_link_libraries(zetorvin_imgui PUBLIC Vulkan::Vulkan glfw Freetype::Freetype)
  set_target_properties(zetorvin_imgui PROPERTIES POSITION_INDEPENDENT_CODE ON)
endif()
