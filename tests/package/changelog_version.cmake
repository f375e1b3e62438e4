# SPDX-License-Identifier: MIT
# The project's version has its entry in CHANGELOG.md, in the form
# "## [1.1.0] - 2026-12-21" or "## [1.1.0] - Unreleased".
#   -DCHANGELOG=<file> -DVERSION=<major.minor.patch>
file(STRINGS "${CHANGELOG}" headings REGEX "^## ")
string(REPLACE "." "\\." version_pattern "${VERSION}")
foreach(heading IN LISTS headings)
    if(heading MATCHES "^## \\[${version_pattern}\\] - ([0-9]+-[0-9]+-[0-9]+|Unreleased)$")
        return()
    endif()
endforeach()
message(FATAL_ERROR "${CHANGELOG} has no heading '## [${VERSION}] - <date or Unreleased>' "
    "for the project's version. Headings:\n${headings}")
