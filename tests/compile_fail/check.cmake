# Compiles one snippet with the flags translated code gets and checks the outcome:
# EXPECT=fail needs a failing compile whose output matches PATTERN; EXPECT=pass a clean one.
execute_process(
  COMMAND ${CXX} -fsyntax-only -std=c++20 -Wall -Wextra -Werror=unused-result -Werror=overflow
          -I${SOURCE_DIR} ${DEFINE} ${SNIPPET}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out)
if(EXPECT STREQUAL "pass")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the control snippet does not compile:\n${out}")
  endif()
  if(NOT out STREQUAL "")
    message(FATAL_ERROR "the control snippet compiles with diagnostics:\n${out}")
  endif()
else()
  if(result EQUAL 0)
    message(FATAL_ERROR "${DEFINE}: compiled, but must not")
  endif()
  if(NOT out MATCHES "${PATTERN}")
    message(FATAL_ERROR "${DEFINE}: failed for another reason than '${PATTERN}':\n${out}")
  endif()
endif()
