# Run by ctest (through a test program's include file, see tavix_test_groups): lists the
# program's tests and writes one ctest test per gtest suite, which runs the suite's tests in
# one process.
#   exe       the test program
#   out       the ctest file to write
#   labels    the tests' labels (a list)
#   timeout   seconds a test of the suite may take; the suite gets that per test, at most
#             `cap` seconds (and never less than one test's)
#   listvar   the variable that lists the suites' test names, for later include files
function(tavix_list_test_groups exe workdir out labels timeout cap listvar)
  execute_process(COMMAND "${exe}" --gtest_list_tests
    WORKING_DIRECTORY "${workdir}"
    TIMEOUT 60
    OUTPUT_VARIABLE output
    ERROR_VARIABLE error
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${exe} failed (${rc}):\n${output}\n${error}")
  endif()
  string(REPLACE ";" "\\;" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( +#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(count_${suite} 0)
    elseif(suite AND line MATCHES "^  ([A-Za-z_][A-Za-z0-9_/]*)( +#.*)?$")
      if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
        math(EXPR count_${suite} "${count_${suite}} + 1")
      endif()
    endif()
  endforeach()
  set(content "")
  set(names "")
  foreach(suite IN LISTS suites)
    set(n ${count_${suite}})
    if(n EQUAL 0 OR suite MATCHES "^DISABLED_")
      continue()
    endif()
    math(EXPR seconds "${timeout} * ${n}")
    if(seconds GREATER cap)
      set(seconds ${cap})
    endif()
    if(seconds LESS timeout)
      set(seconds ${timeout})
    endif()
    # Longer suites start first: ctest runs the highest cost first when it has no times yet.
    set(cost ${n})
    list(FIND labels heavy heavy)
    if(heavy GREATER -1)
      math(EXPR cost "${n} * 10")
    endif()
    string(APPEND content
      "add_test([==[${suite}]==] [==[${exe}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${workdir}]==]"
      " LABELS [==[${labels}]==] TIMEOUT ${seconds} COST ${cost})\n")
    list(APPEND names "${suite}")
  endforeach()
  string(APPEND content "set(${listvar} [==[${names}]==])\n")
  file(WRITE "${out}" "${content}")
endfunction()
