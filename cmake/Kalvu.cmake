# One static library per source folder, built from every .cpp in it.
# The engine's folders call into each other (the handle table marks the
# handles of every manager, the managers use the core), so the engine
# libraries are linked as one group; the game layer links on top of it.
set_property(GLOBAL PROPERTY KALVU_ENGINE_LIBS "")
set_property(GLOBAL PROPERTY KALVU_GAME_LIBS "")

function(kalvu_library name layer)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # Keep an empty folder buildable until its first class arrives.
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC Threads::Threads ${ARGN})
  if(layer STREQUAL "engine")
    set_property(GLOBAL APPEND PROPERTY KALVU_ENGINE_LIBS ${name})
  elseif(layer STREQUAL "game")
    set_property(GLOBAL APPEND PROPERTY KALVU_GAME_LIBS ${name})
  endif()
endfunction()

function(kalvu_link_groups)
  get_property(engine GLOBAL PROPERTY KALVU_ENGINE_LIBS)
  get_property(game GLOBAL PROPERTY KALVU_GAME_LIBS)
  list(JOIN engine "," engine_csv)
  list(JOIN game "," game_csv)
  add_library(kalvu_engine INTERFACE)
  target_link_libraries(kalvu_engine INTERFACE "$<LINK_GROUP:RESCAN,${engine_csv}>" host)
  add_library(kalvu_game INTERFACE)
  target_link_libraries(kalvu_game INTERFACE "$<LINK_GROUP:RESCAN,${game_csv}>" kalvu_engine)
endfunction()
