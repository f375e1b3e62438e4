# SPDX-License-Identifier: MIT
# The C programs of the README and of the pages in docs/, built and run as
# tests.
#
# In a page, a fenced block marked "c" is a complete program and one
# marked "c fragment" a part of one, which is not built. The blocks marked
# "text stdout" and "text stderr" that follow a program, before the next
# heading or program, are what it writes to standard output and standard
# error; a stream with no block must stay empty. Each program is compiled as
# C99 with -Wall -Wextra -Werror -pedantic against both libraries, run, and
# its output compared with the page's.
#
# detmath_readme_examples(<page.md>) makes one executable and one test,
# readme.<page>.line_<N>, per program (<page>: the page's path in the
# project without ".md", "/" written "_", as README or docs_guide; N: the
# line of its opening fence).

function(detmath_readme_examples readme)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${readme}")
    file(RELATIVE_PATH page "${PROJECT_SOURCE_DIR}" "${readme}")
    string(REGEX REPLACE "\\.md$" "" page "${page}")
    string(MAKE_C_IDENTIFIER "${page}" page)
    set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/readme/${page}")
    file(REMOVE_RECURSE "${out_dir}")
    file(MAKE_DIRECTORY "${out_dir}")

    # The text is scanned as one string: a C block's semicolons and brackets
    # would break a CMake list of lines. A line break in front lets a fence
    # on the first line be found like any other.
    file(READ "${readme}" text)
    string(PREPEND text "\n")
    set(pos 0)       # where the search goes on
    set(program "")  # the program that output blocks belong to
    set(programs "")
    while(TRUE)
        string(SUBSTRING "${text}" ${pos} -1 rest)
        string(FIND "${rest}" "\n```" open)
        if(open EQUAL -1)
            break()
        endif()
        # A heading between two blocks ends the program's outputs.
        string(SUBSTRING "${rest}" 0 ${open} prose)
        if(prose MATCHES "\n#")
            set(program "")
        endif()
        math(EXPR open "${pos} + ${open}")
        math(EXPR length "${open} + 1")
        string(SUBSTRING "${text}" 0 ${length} before)
        string(REGEX MATCHALL "\n" breaks "${before}")
        list(LENGTH breaks fence_line)

        math(EXPR info_start "${open} + 4")
        string(SUBSTRING "${text}" ${info_start} -1 rest)
        string(FIND "${rest}" "\n" info_length)
        if(info_length EQUAL -1)
            message(FATAL_ERROR "${readme}:${fence_line}: code block without its end")
        endif()
        string(SUBSTRING "${rest}" 0 ${info_length} info)
        string(STRIP "${info}" info)
        # The closing fence starts the first line after the opening one that
        # begins with ```; the body is what stands between.
        string(SUBSTRING "${rest}" ${info_length} -1 rest)
        string(FIND "${rest}" "\n```" close)
        if(close EQUAL -1)
            message(FATAL_ERROR "${readme}:${fence_line}: code block without its end")
        endif()
        set(body "")
        if(close GREATER 0)
            string(SUBSTRING "${rest}" 1 ${close} body)
        endif()
        math(EXPR pos "${info_start} + ${info_length} + ${close} + 4")

        if(info STREQUAL "c")
            set(program "${page}.line_${fence_line}")
            list(APPEND programs ${program})
            file(WRITE "${out_dir}/${program}.c" "${body}")
            set(have_stdout_${program} FALSE)
            set(have_stderr_${program} FALSE)
        elseif(info MATCHES "^text (stdout|stderr)$")
            set(stream "${CMAKE_MATCH_1}")
            if(program STREQUAL "")
                message(FATAL_ERROR "${readme}:${fence_line}: a '${info}' block with no program "
                    "before it under the same heading")
            endif()
            if(have_${stream}_${program})
                message(FATAL_ERROR "${readme}:${fence_line}: a second '${info}' block")
            endif()
            set(have_${stream}_${program} TRUE)
            file(WRITE "${out_dir}/${program}.${stream}" "${body}")
        elseif(info MATCHES "^c( |$)" AND NOT info STREQUAL "c fragment")
            message(FATAL_ERROR "${readme}:${fence_line}: a C block is marked 'c' (a complete "
                "program) or 'c fragment', not '${info}'")
        endif()
    endwhile()

    foreach(program IN LISTS programs)
        if(NOT have_stdout_${program} AND NOT have_stderr_${program})
            message(FATAL_ERROR "${readme}: the program at ${program} shows no output "
                "('text stdout' or 'text stderr' block)")
        endif()
        foreach(stream stdout stderr)
            if(NOT have_${stream}_${program})
                file(WRITE "${out_dir}/${program}.${stream}" "")
            endif()
        endforeach()
        string(MAKE_C_IDENTIFIER "readme_${program}" target)
        add_executable(${target} "${out_dir}/${program}.c")
        target_link_libraries(${target} PRIVATE detmath::linalg detmath::util)
        set_target_properties(${target} PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON
                                                   C_EXTENSIONS OFF)
        if(CMAKE_C_COMPILER_ID MATCHES "GNU|Clang")
            target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -pedantic)
        endif()
        detmath_keep_fp_mode(${target})
        add_test(NAME readme.${program}
            COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=$<TARGET_FILE:${target}>"
                    "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
                    "-DEXPECTED=${out_dir}/${program}"
                    -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run.cmake")
    endforeach()
    list(LENGTH programs count)
    if(count GREATER 0)
        message(STATUS "${page}: ${count} complete C programs")
    endif()
endfunction()
