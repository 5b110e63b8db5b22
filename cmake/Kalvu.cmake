# One static library per source folder, built from every .cpp in it, linked in
# the layer order of the README: host <- engine_core <- engine_geometry <- the
# middle engine folders <- engine_program <- the game folders. The middle
# folders (scene, animation, render, agents, platform) call one another, so
# they link as one group; so do the game folders.
set_property(GLOBAL PROPERTY KALVU_MIDDLE_LIBS "")
set_property(GLOBAL PROPERTY KALVU_GAME_LIBS "")

# Sources compile in batches of a few files: each batch parses the standard
# library and the engine's headers once, which cuts a cold build by more than
# half. So what a source file keeps to itself needs a name of its own
# across its folder, as the tests' already do.
option(KALVU_UNITY "Compile each library's sources in batches" ON)
set(KALVU_UNITY_BATCH 8 CACHE STRING "How many sources of a library one batch compiles")
#
# In the sanitizer build the libraries compile at -O1: clang's AddressSanitizer
# checks every access to an unoptimised function's locals, which made the
# tests run two to four times longer than at -O1; the test programs
# themselves stay at -O0.
function(kalvu_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${KALVU_UNITY} UNITY_BUILD_BATCH_SIZE ${KALVU_UNITY_BATCH})
  if(KALVU_SANITIZE)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O1>)
  endif()
  # Within a batch the sources are included ones, so GCC takes a class of a
  # source that holds a member of the source's anonymous namespace for a
  # header's class.
  if(KALVU_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# kalvu_library(name group [libraries it links to...]); group is "middle" or
# "game" for a library of those groups, anything else for a layer of its own.
function(kalvu_library name group)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # Keep an empty folder buildable until its first class arrives.
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC Threads::Threads ${ARGN})
  kalvu_unity(${name})
  if(group STREQUAL "middle")
    set_property(GLOBAL APPEND PROPERTY KALVU_MIDDLE_LIBS ${name})
  elseif(group STREQUAL "game")
    set_property(GLOBAL APPEND PROPERTY KALVU_GAME_LIBS ${name})
  endif()
endfunction()

function(kalvu_link_groups)
  get_property(middle GLOBAL PROPERTY KALVU_MIDDLE_LIBS)
  get_property(game GLOBAL PROPERTY KALVU_GAME_LIBS)
  list(JOIN middle "," middle_csv)
  list(JOIN game "," game_csv)
  add_library(kalvu_engine_middle INTERFACE)
  target_link_libraries(kalvu_engine_middle INTERFACE "$<LINK_GROUP:RESCAN,${middle_csv}>" engine_geometry)
  # The program sits on the middle folders and nothing of it is reached from below.
  target_link_libraries(engine_program PUBLIC kalvu_engine_middle)
  add_library(kalvu_engine INTERFACE)
  target_link_libraries(kalvu_engine INTERFACE engine_program)
  add_library(kalvu_game INTERFACE)
  target_link_libraries(kalvu_game INTERFACE "$<LINK_GROUP:RESCAN,${game_csv}>" kalvu_engine)
endfunction()
