# SPDX-License-Identifier: MIT
# The digest of tests/digest/linalg.txt against the version it describes: an
# existing function's result bits change only in a new major version, and
# new functions add digest lines in any version (docs/guide.md, "Result
# bits across versions").
#
#   cmake [-DSOURCE_DIR=<dir>] [-DVERSION=<x.y.z>] [-DGIT_EXECUTABLE=<git>]
#         [-DRECORD=ON] -P tests/package/result_bits.cmake
#
# Fails when a line of tests/digest/recorded.txt differs from the digest or
# is missing from it; when the digest's "# bits-version" is later than the
# project's version, is neither 1.1.0 (where the promise starts) nor a major
# version X.0.0, differs from the recording's, or its CHANGELOG.md entry has
# no "### Result bits" section; when the project's version is released (its
# changelog heading has a date) and a digest line is not recorded; and, in a
# git checkout with release tags vX.Y.Z, when a line of the digest at a tag
# from bits-version on differs from today's. With RECORD=ON it appends every
# digest line not yet recorded, with the project's version, and checks.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
    get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
endif()
if(NOT VERSION)
    file(READ "${SOURCE_DIR}/CMakeLists.txt" top)
    if(NOT top MATCHES "project\\(detmath[ \t\r\n]+VERSION[ \t\r\n]+([0-9]+\\.[0-9]+\\.[0-9]+)")
        message(FATAL_ERROR "no project(detmath VERSION ...) in ${SOURCE_DIR}/CMakeLists.txt")
    endif()
    set(VERSION "${CMAKE_MATCH_1}")
endif()
set(digest_file "${SOURCE_DIR}/tests/digest/linalg.txt")
set(recorded_file "${SOURCE_DIR}/tests/digest/recorded.txt")
set(changelog_file "${SOURCE_DIR}/CHANGELOG.md")
set(failures "")

# parse_digest(<text> <prefix>): <prefix>_names, <prefix>_<name> = digest,
# <prefix>_bits_version.
macro(parse_digest text prefix)
    string(REPLACE ";" "," parse_text "${text}")
    string(REPLACE "\n" ";" parse_lines "${parse_text}")
    set(${prefix}_names "")
    set(${prefix}_bits_version "")
    foreach(parse_line IN LISTS parse_lines)
        if(parse_line MATCHES "^# bits-version ([0-9]+\\.[0-9]+\\.[0-9]+)")
            set(${prefix}_bits_version "${CMAKE_MATCH_1}")
        elseif(parse_line MATCHES "^([a-z_0-9]+)[ \t]+([0-9a-f]+)")
            list(APPEND ${prefix}_names "${CMAKE_MATCH_1}")
            set(${prefix}_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
        endif()
    endforeach()
endmacro()

file(READ "${digest_file}" text)
parse_digest("${text}" digest)
if(digest_bits_version STREQUAL "")
    message(FATAL_ERROR "${digest_file} has no '# bits-version X.Y.Z' line")
endif()
set(bits "${digest_bits_version}")

# The recording: "name digest version" lines.
file(READ "${recorded_file}" text)
parse_digest("${text}" recorded)
string(REGEX MATCHALL "\n[a-z_0-9]+[ \t]+[0-9a-f]+[ \t]+[0-9]+\\.[0-9]+\\.[0-9]+" recorded_lines
    "\n${text}")
foreach(line IN LISTS recorded_lines)
    string(REGEX MATCH "^\n([a-z_0-9]+)[ \t]+[0-9a-f]+[ \t]+(.*)$" _ "${line}")
    set(added_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()

# The changelog: the heading of each version, and whether its entry has a
# result-bits section.
file(STRINGS "${changelog_file}" changelog)
set(entry "")
set(released FALSE)
foreach(line IN LISTS changelog)
    if(line MATCHES "^## \\[([0-9]+\\.[0-9]+\\.[0-9]+)\\] - (.*)$")
        set(entry "${CMAKE_MATCH_1}")
        set(date_${entry} "${CMAKE_MATCH_2}")
    elseif(line MATCHES "^## ")
        set(entry "")
    elseif(line STREQUAL "### Result bits" AND NOT entry STREQUAL "")
        set(result_bits_${entry} TRUE)
    endif()
endforeach()
if(DEFINED date_${VERSION} AND date_${VERSION} MATCHES "^[0-9]+-[0-9]+-[0-9]+$")
    set(released TRUE)
endif()

if(RECORD)
    set(appended "")
    foreach(name IN LISTS digest_names)
        if(NOT DEFINED recorded_${name})
            string(APPEND appended "${name} ${digest_${name}} ${VERSION}\n")
            list(APPEND recorded_names "${name}")
            set(recorded_${name} "${digest_${name}}")
            set(added_${name} "${VERSION}")
        endif()
    endforeach()
    file(APPEND "${recorded_file}" "${appended}")
    string(REGEX MATCHALL "\n" count "\n${appended}")
    list(LENGTH count count)
    math(EXPR count "${count} - 1")
    message(STATUS "${recorded_file}: ${count} lines recorded for ${VERSION}")
endif()

# bits-version: where the digest's bits were last changed.
if(bits VERSION_GREATER VERSION)
    string(APPEND failures "the digest's bits-version ${bits} is later than the project's "
        "version ${VERSION}\n")
endif()
if(NOT bits STREQUAL "1.1.0" AND NOT bits MATCHES "^[0-9]+\\.0\\.0$")
    string(APPEND failures "the digest's bits-version ${bits} is not a major version X.0.0: "
        "an existing function's result bits change only in a new major version\n")
endif()
if(NOT recorded_bits_version STREQUAL bits)
    string(APPEND failures "tests/digest/recorded.txt is for bits-version "
        "'${recorded_bits_version}', the digest for ${bits}: a major version that changes bits "
        "records every line anew\n")
endif()
if(NOT result_bits_${bits})
    string(APPEND failures "CHANGELOG.md has no '### Result bits' section in the entry of "
        "${bits}, the version whose bits the digest holds\n")
endif()

# Every recorded line is in the digest, unchanged.
string(REGEX MATCH "^[0-9]+" major "${VERSION}")
math(EXPR next_major "${major} + 1")
foreach(name IN LISTS recorded_names)
    if(NOT DEFINED digest_${name})
        string(APPEND failures "${name} (recorded in ${added_${name}}) is no longer in the "
            "digest\n")
    elseif(NOT digest_${name} STREQUAL recorded_${name})
        string(APPEND failures "${name}: the digest says ${digest_${name}}, ${added_${name}} "
            "recorded ${recorded_${name}}; an existing function's bits change only in a new "
            "major version (in ${next_major}.0.0: '# bits-version ${next_major}.0.0' in both "
            "files, every line recorded anew, the change under '### Result bits' in "
            "CHANGELOG.md)\n")
    endif()
    if(added_${name} VERSION_LESS bits OR added_${name} VERSION_GREATER VERSION)
        string(APPEND failures "${name} is recorded for ${added_${name}}, outside "
            "${bits} to ${VERSION}\n")
    endif()
endforeach()

# A released version has every line recorded.
if(released)
    foreach(name IN LISTS digest_names)
        if(NOT DEFINED recorded_${name})
            string(APPEND failures "${VERSION} is released (${date_${VERSION}}) but ${name} is "
                "not recorded: run cmake -DRECORD=ON -P tests/package/result_bits.cmake\n")
        endif()
    endforeach()
endif()

# The digest at every release tag from bits-version on.
set(tags_checked 0)
if(NOT GIT_EXECUTABLE)
    find_program(GIT_EXECUTABLE git)
endif()
if(GIT_EXECUTABLE AND EXISTS "${SOURCE_DIR}/.git")
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" tag --list "v*"
        OUTPUT_VARIABLE tags RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0)
        string(REPLACE "\n" ";" tags "${tags}")
        foreach(tag IN LISTS tags)
            if(NOT tag MATCHES "^v([0-9]+\\.[0-9]+\\.[0-9]+)$")
                continue()
            endif()
            set(tag_version "${CMAKE_MATCH_1}")
            if(tag_version VERSION_LESS bits OR tag_version VERSION_GREATER VERSION)
                continue()
            endif()
            execute_process(
                COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" show "${tag}:tests/digest/linalg.txt"
                OUTPUT_VARIABLE text RESULT_VARIABLE status ERROR_QUIET)
            if(NOT status EQUAL 0)
                continue()
            endif()
            parse_digest("${text}" tagged)
            foreach(name IN LISTS tagged_names)
                if(NOT "${digest_${name}}" STREQUAL "${tagged_${name}}")
                    string(APPEND failures "${name}: the digest says '${digest_${name}}', "
                        "release ${tag} said ${tagged_${name}}\n")
                endif()
            endforeach()
            math(EXPR tags_checked "${tags_checked} + 1")
        endforeach()
    endif()
endif()

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
list(LENGTH recorded_names recorded_count)
list(LENGTH digest_names digest_count)
message(STATUS "The digest holds the bits of ${bits} (project ${VERSION}): ${recorded_count} "
    "of ${digest_count} lines recorded, ${tags_checked} release tags compared")
