# Runs the layers' include check (cmake/CheckLayers.cmake) on small trees, each a clean tree
# plus at most one file that breaks a rule, and expects it to pass or to name the fault.
# Usage: cmake -DCHECK=<CheckLayers.cmake> -DWORK=<scratch dir> -P LayerRules.cmake
cmake_minimum_required(VERSION 3.25)
foreach(v CHECK WORK)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "${v} not set")
  endif()
endforeach()

# Writes `path` below `root` with one include line per word of `includes` ("Name.h" or <Name>).
function(write_source root path includes)
  set(text "")
  string(REPLACE " " ";" includes "${includes}")
  foreach(inc ${includes})
    if(inc MATCHES "^<")
      string(APPEND text "#include ${inc}\n")
    else()
      string(APPEND text "#include \"${inc}\"\n")
    endif()
  endforeach()
  file(WRITE ${root}/${path} "${text}")
endfunction()

# A tree that follows every rule: each layer includes the ones below it.
set(clean
  src/base/Numbers.h ""
  src/eds/Sheet.h "Numbers.h <string>"
  src/comms/Channel.h "Numbers.h"
  src/params/ParamSet.h "Sheet.h Numbers.h"
  src/logic/Session.h "Channel.h ParamSet.h <vector>"
  src/qtbase/Waiter.h "Session.h <QObject>"
  src/app/common/Commands.h "<QAction>"
  src/app/paramview/View.h "Commands.h Session.h Waiter.h <QWidget>"
  src/app/shell/Frame.h "View.h Commands.h"
  src/app/shell/Frame.cpp "Frame.h ../paramview/View.h"
  src/app/main.cpp "Frame.h"
  tools/cli/main.cpp "Session.h")

# Each case: its name, PASS or the text the failure must contain, then the file it adds.
set(cases
  "clean|PASS"
  "base includes logic|src/base/Numbers.cpp: \"Session.h\" is in src/logic, which src/base never includes|src/base/Numbers.cpp|Session.h"
  "comms includes logic|src/comms/Channel.cpp: \"Session.h\" is in src/logic|src/comms/Channel.cpp|Session.h"
  "logic includes Qt|src/logic/Session.cpp: <QString> (no Qt in src/logic)|src/logic/Session.cpp|<QString>"
  "base includes Qt by module path|<QtCore/QString> (no Qt in src/base)|src/base/Numbers.cpp|<QtCore/QString>"
  "logic includes qtbase by relative path|\"../qtbase/Waiter.h\" is in src/qtbase|src/logic/Session.cpp|../qtbase/Waiter.h"
  "qtbase includes a window|\"View.h\" is in src/app, which src/qtbase never includes|src/qtbase/Waiter.cpp|View.h"
  "a room includes the shell|\"Frame.h\" is in src/app/shell, which src/app/paramview never includes|src/app/paramview/View.cpp|Frame.h"
  "common includes a room|\"View.h\" is in src/app/paramview, which src/app/common never includes|src/app/common/Link.cpp|View.h"
  "the CLI includes Qt|tools/cli/main2.cpp: <QCoreApplication>|tools/cli/main2.cpp|<QCoreApplication>"
  "one header name in two layers|Numbers.h is in both|src/logic/Numbers.h|"
  "an unknown header is not a fault|PASS|src/base/Numbers.cpp|generated_header.h <vector>")

set(failures "")
foreach(c ${cases})
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 name)
  list(GET parts 1 expect)
  set(root ${WORK}/case)
  file(REMOVE_RECURSE ${root})
  set(files "${clean}")
  while(files)
    list(POP_FRONT files path includes)
    write_source(${root} ${path} "${includes}")
  endwhile()
  list(LENGTH parts n)
  if(n GREATER 2)
    list(GET parts 2 extra)
    set(includes "")
    if(n GREATER 3)
      list(GET parts 3 includes)
    endif()
    write_source(${root} ${extra} "${includes}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root} -P ${CHECK}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "\n *" " " out "${out}")
  if(expect STREQUAL "PASS")
    if(NOT rc EQUAL 0)
      list(APPEND failures "${name}: expected to pass, failed with: ${out}")
    endif()
  elseif(rc EQUAL 0)
    list(APPEND failures "${name}: expected a failure naming '${expect}', passed")
  else()
    string(FIND "${out}" "${expect}" at)
    if(at EQUAL -1)
      list(APPEND failures "${name}: the failure does not name '${expect}': ${out}")
    endif()
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
