# Included after the project() call of the tree being measured (CMAKE_PROJECT_Nubo_INCLUDE), so the
# same tool measures any commit: adds journeys_driver once the test support library exists.
set(JOURNEYS_DIR ${CMAKE_CURRENT_LIST_DIR})
function(journeys_add_driver)
  add_executable(journeys_driver ${JOURNEYS_DIR}/driver.cpp ${JOURNEYS_DIR}/tracer.cpp)
  target_link_libraries(journeys_driver PRIVATE nubo_test_support ${CMAKE_DL_LIBS})
  target_include_directories(journeys_driver PRIVATE ${CMAKE_BINARY_DIR}/generated)
  # The tool itself is not traced.
  set_source_files_properties(${JOURNEYS_DIR}/driver.cpp ${JOURNEYS_DIR}/tracer.cpp
                              PROPERTIES COMPILE_OPTIONS "-fno-instrument-functions")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL journeys_add_driver)
