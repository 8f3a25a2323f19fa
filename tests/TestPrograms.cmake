# Test files compiled together. A test file's share of the library headers and
# of the template code every test uses (Asio, Qt, JSON, GoogleTest) costs far
# more than its own cases; compiled as one translation unit, several files pay
# it once (it halves the tests' build, and a precompiled header no longer pays
# for itself). Each file stays a ctest entry of its own, which runs the
# program with --source-file=FILE and so only the cases FILE defines (see
# support/source_file_selection.h); the program's main must call it.
#
#   kiv_add_test_program(<program> PREFIX <prefix> SOURCES <file>...
#                        [ENVIRONMENT <variable=value>...])
#
# adds the ctest entries <prefix>.<file name without .cpp>. The files of one
# program share one translation unit, so a name that two of them define in
# their anonymous namespaces is a compile error: rename one or move it to a
# support header.
function(kiv_add_test_program program)
  cmake_parse_arguments(PARSE_ARGV 1 _arg "" "PREFIX" "SOURCES;ENVIRONMENT")
  add_executable(${program} ${_arg_SOURCES})
  set_target_properties(${program} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  foreach(test_source IN LISTS _arg_SOURCES)
    get_filename_component(test_file ${test_source} NAME)
    get_filename_component(test_name ${test_source} NAME_WE)
    add_test(NAME ${_arg_PREFIX}.${test_name} COMMAND ${program} --source-file=${test_file})
    set_tests_properties(${_arg_PREFIX}.${test_name} PROPERTIES TIMEOUT 300)
    if(_arg_ENVIRONMENT)
      set_tests_properties(${_arg_PREFIX}.${test_name} PROPERTIES
        ENVIRONMENT "${_arg_ENVIRONMENT}")
    endif()
  endforeach()
endfunction()
