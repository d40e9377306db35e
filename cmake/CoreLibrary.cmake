# tarvik_refuse_widgets(TARGET [ALLOW_GUI]): marks TARGET as a core library and stops the
# configuration when it reaches Qt Widgets, PrintSupport, Gui or a windows library of the suite
# through any library it links, directly or not, so that unattended runs and tools never need a
# display. ALLOW_GUI lets a core that paints pages, images or fonts (the print layout and the
# cores over it) link Qt Gui, which runs without a display; Widgets and PrintSupport stay refused.
function(_tarvik_collect_links target out)
  set(seen ${${out}})
  if(NOT TARGET ${target})
    set(${out} ${seen} PARENT_SCOPE)
    return()
  endif()
  get_target_property(aliased ${target} ALIASED_TARGET)
  if(aliased)
    set(target ${aliased})
  endif()
  foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(libs ${target} ${prop})
    if(NOT libs)
      continue()
    endif()
    foreach(lib ${libs})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      if(lib IN_LIST seen OR lib MATCHES "^\\$<")
        continue()
      endif()
      list(APPEND seen ${lib})
      _tarvik_collect_links(${lib} seen)
    endforeach()
  endforeach()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The check waits for the end of the configuration, so that links added later and libraries
# declared in later folders are seen too.
function(tarvik_refuse_widgets target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "ALLOW_GUI" "" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tarvik_refuse_widgets(${target}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  set_property(GLOBAL APPEND PROPERTY TARVIK_CORE_LIBRARIES ${target})
  set(allow_gui OFF)
  if(arg_ALLOW_GUI)
    set(allow_gui ON)
  endif()
  # A deferred call reads its arguments when it runs: the name is written into it now.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _tarvik_check_core [[${target}]] ${allow_gui})")
endfunction()

function(_tarvik_check_core target allow_gui)
  set(links "")
  _tarvik_collect_links(${target} links)
  get_property(cores GLOBAL PROPERTY TARVIK_CORE_LIBRARIES)
  foreach(lib ${links})
    # Qt's window modules, Qt Gui unless allowed, and any library of the suite that is not itself
    # a core library.
    if(lib MATCHES "Widgets|PrintSupport"
       OR (lib MATCHES "Gui$" AND NOT allow_gui)
       OR (lib MATCHES "^tarvik_" AND NOT lib IN_LIST cores AND NOT lib STREQUAL "tarvik_settings"))
      message(FATAL_ERROR "${target} is a core library and must not link ${lib}")
    endif()
  endforeach()
endfunction()
