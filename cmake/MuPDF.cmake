# Debian ships MuPDF as static libraries only; its pkg-config file lists the static link line.
# Freetype and harfbuzz are added by hand because the .pc file leaves harfbuzz out.
execute_process(
  COMMAND ${PKG_CONFIG_EXECUTABLE} --static --libs mupdf
  OUTPUT_VARIABLE MUPDF_STATIC_LIBS
  OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE MUPDF_PKG_RESULT)
if(NOT MUPDF_PKG_RESULT EQUAL 0)
  message(FATAL_ERROR "MuPDF not found: run scripts/setup")
endif()
separate_arguments(MUPDF_STATIC_LIBS UNIX_COMMAND "${MUPDF_STATIC_LIBS}")
pkg_check_modules(MUPDF_EXTRA REQUIRED freetype2 harfbuzz)
add_library(quillmark_mupdf INTERFACE)
target_link_directories(quillmark_mupdf INTERFACE /usr/lib)
target_link_libraries(quillmark_mupdf INTERFACE ${MUPDF_STATIC_LIBS} ${MUPDF_EXTRA_LIBRARIES})
