find_program(WIDL ${KORVEX_TRIPLE}-widl REQUIRED)
find_path(PLATFORM_IDL_DIR oaidl.idl PATHS /usr/include/wine/wine/windows /usr/include/wine/windows
          NO_DEFAULT_PATH REQUIRED)
find_path(PLATFORM_TLB_DIR stdole2.tlb PATHS /usr/lib/x86_64-linux-gnu/wine/x86_64-windows
          NO_DEFAULT_PATH REQUIRED)

set(IDL_OUTPUT_DIR ${PROJECT_BINARY_DIR}/generated/idl)
set(WIDL_COMMAND ${WIDL} -I ${PLATFORM_IDL_DIR} -I ${PROJECT_SOURCE_DIR}/clib/outside
    -L ${PLATFORM_TLB_DIR})
set(OUTSIDE_IDL ${PROJECT_SOURCE_DIR}/clib/outside/Outside.idl)
file(MAKE_DIRECTORY ${IDL_OUTPUT_DIR})

# Any code may include any interface header, so all of them are made before anything is compiled.
add_custom_target(idl_headers)

# Makes "idl/<name>.h" from <name>.idl.
function(korvex_idl_header idl)
  cmake_path(GET idl STEM name)
  set(header ${IDL_OUTPUT_DIR}/${name}.h)
  add_custom_command(OUTPUT ${header} COMMAND ${WIDL_COMMAND} -h -o ${header} ${idl} DEPENDS ${idl})
  add_custom_target(${name}_header DEPENDS ${header})
  add_dependencies(idl_headers ${name}_header)
endfunction()

# Builds the current folder into the COM server <name>.dll, from <name>.idl, every .cpp file and
# every .rc file in it.
#
#   SOURCES    files of other folders that are built in as well
#   LIBRARIES  system libraries beyond those of clib
#   LINKABLE   also makes an import library
#
# The code is kept in the library <name>_code too, for tests of what needs no COM.
function(korvex_server name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "LINKABLE" "" "SOURCES;LIBRARIES")
  set(idl ${CMAKE_CURRENT_SOURCE_DIR}/${name}.idl)
  set(type_library ${IDL_OUTPUT_DIR}/${name}.tlb)
  korvex_idl_header(${idl})
  add_custom_command(OUTPUT ${type_library} COMMAND ${WIDL_COMMAND} -t -o ${type_library} ${idl}
                     DEPENDS ${idl} ${OUTSIDE_IDL})

  file(GLOB scripts CONFIGURE_DEPENDS *.rc)
  file(GLOB ids CONFIGURE_DEPENDS *resource.h)
  list(TRANSFORM scripts REPLACE "(.+)" "#include \"\\1\"\n" OUTPUT_VARIABLE script_includes)
  list(JOIN script_includes "" script_includes)
  set(resources ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/server.rc.in ${resources} @ONLY)
  set(shared_files ${arg_SOURCES})
  list(TRANSFORM shared_files PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set_property(SOURCE ${resources} PROPERTY OBJECT_DEPENDS
               ${type_library} ${scripts} ${ids} ${shared_files})

  file(GLOB sources CONFIGURE_DEPENDS *.cpp)
  add_library(${name}_code STATIC ${sources} ${arg_SOURCES})
  target_link_libraries(${name}_code PUBLIC clib ${arg_LIBRARIES})

  set(kind MODULE)
  if(arg_LINKABLE)
    set(kind SHARED)
  endif()
  add_library(${name} ${kind} $<TARGET_OBJECTS:${name}_code> $<TARGET_OBJECTS:clib_exports>
              ${resources} ${PROJECT_SOURCE_DIR}/cmake/server.def)
  target_link_libraries(${name} PRIVATE clib ${arg_LIBRARIES})
endfunction()
