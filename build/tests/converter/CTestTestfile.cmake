# CMake generated Testfile for 
# Source directory: /work/main/tests/converter
# Build directory: /work/main/build/tests/converter
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
add_test([=[pass_table_test]=] "/work/main/build/dist/pass_table_test")
set_tests_properties([=[pass_table_test]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/main/tests/converter/CMakeLists.txt;9;add_test;/work/main/tests/converter/CMakeLists.txt;12;tagforge_test;/work/main/tests/converter/CMakeLists.txt;0;")
add_test([=[convert_test]=] "/work/main/build/dist/convert_test")
set_tests_properties([=[convert_test]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/main/tests/converter/CMakeLists.txt;9;add_test;/work/main/tests/converter/CMakeLists.txt;13;tagforge_test;/work/main/tests/converter/CMakeLists.txt;0;")
add_test([=[differential_test]=] "/work/main/build/dist/differential_test")
set_tests_properties([=[differential_test]=] PROPERTIES  ENVIRONMENT "TAGFORGE_DIFF_LINES=2000000" _BACKTRACE_TRIPLES "/work/main/tests/converter/CMakeLists.txt;9;add_test;/work/main/tests/converter/CMakeLists.txt;14;tagforge_test;/work/main/tests/converter/CMakeLists.txt;0;")
add_test([=[library_test]=] "/work/main/build/dist/library_test")
set_tests_properties([=[library_test]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/main/tests/converter/CMakeLists.txt;9;add_test;/work/main/tests/converter/CMakeLists.txt;22;tagforge_test;/work/main/tests/converter/CMakeLists.txt;0;")
add_test([=[examples_library]=] "/work/main/build/dist/examples_runner" "--library" "/work/main/tests/converter/examples.txt")
set_tests_properties([=[examples_library]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/main/tests/converter/CMakeLists.txt;30;add_test;/work/main/tests/converter/CMakeLists.txt;0;")
add_test([=[examples_cli]=] "/work/main/build/dist/examples_runner" "--cli" "/work/main/build/dist/tagforge" "/work/main/tests/converter/examples.txt")
set_tests_properties([=[examples_cli]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/main/tests/converter/CMakeLists.txt;32;add_test;/work/main/tests/converter/CMakeLists.txt;0;")
add_test([=[cli_errors]=] "/work/main/tests/converter/cli_errors.sh" "/work/main/build/dist/tagforge")
set_tests_properties([=[cli_errors]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/main/tests/converter/CMakeLists.txt;36;add_test;/work/main/tests/converter/CMakeLists.txt;0;")
add_test([=[library_exports]=] "/work/main/tests/converter/library_exports.sh" "/work/main/build/dist/libtagforge.so")
set_tests_properties([=[library_exports]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/main/tests/converter/CMakeLists.txt;38;add_test;/work/main/tests/converter/CMakeLists.txt;0;")
