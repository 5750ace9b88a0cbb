# Configures the tree with tools/ left out and builds the game alone: nothing
# of tools/ may be needed to compile or link it (the builders of generated data
# use the game's logic, never the other way round). The tests' folders are
# configured too, so they must allow tools/ to be missing; the benchmarks are
# left out, so the check needs no benchmark library.
cmake_minimum_required(VERSION 3.20)

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G ${GENERATOR}
    -DKIRANO_SKIP=tools -DKIRANO_WERROR=${WERROR} -DKIRANO_BENCH=OFF
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring without tools/ failed (${status})")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target quadrim --parallel 4
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the game did not build without tools/ (${status})")
endif()
if(NOT EXISTS ${BUILD_DIR}/bin/quadrim)
  message(FATAL_ERROR "${BUILD_DIR}/bin/quadrim is missing after the build")
endif()
