# Compile through ccache where it is installed: rebuilding a branch or a
# build folder that was built before then costs little. (scripts/setup does not
# install it: a first build only pays for filling the cache.)
find_program(KIV_CCACHE ccache)
if(KIV_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  # The precompiled headers carry their own definitions and time stamps; ccache
  # accepts them only with this sloppiness.
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      ${KIV_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
  message(STATUS "Compiling through ${KIV_CCACHE}")
endif()
