set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_SHARED_LIBRARY_PREFIX "")
set(CMAKE_SHARED_MODULE_PREFIX "")

include_directories(${PROJECT_SOURCE_DIR})
include_directories(SYSTEM ${PROJECT_BINARY_DIR}/generated ${PROJECT_BINARY_DIR}/generated/idl)
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
add_link_options(-static)

string(APPEND CMAKE_CXX_FLAGS " -Wall -Wextra -Wshadow=local -Wconversion -Wno-missing-field-initializers"
       " -Werror -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=")

if(KORVEX_CHECKED)
  string(APPEND CMAKE_CXX_FLAGS " -Og -D_GLIBCXX_ASSERTIONS -Wa,-mbig-obj"
         " -fsanitize=undefined,float-cast-overflow -fsanitize-undefined-trap-on-error")
else()
  # GCC 12 raises these two falsely inside its own std::string (GCC bug 105329).
  string(APPEND CMAKE_CXX_FLAGS " -O2 -Wno-restrict -Wno-stringop-overflow")
  add_link_options(-s)
endif()

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # The x87 unit keeps excess precision, so a step target could differ from the tested build's.
  string(APPEND CMAKE_CXX_FLAGS " -msse2 -mfpmath=sse -mstackrealign")
  add_link_options(LINKER:--enable-stdcall-fixup)
endif()
