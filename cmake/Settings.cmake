# One interface target carries the compile settings every target of the suite shares.
add_library(tarvik_settings INTERFACE)
target_compile_features(tarvik_settings INTERFACE cxx_std_17)
target_include_directories(tarvik_settings INTERFACE ${PROJECT_SOURCE_DIR})
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(tarvik_settings INTERFACE -Wall -Wextra -Wno-unused-parameter)
endif()
