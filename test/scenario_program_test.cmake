# Command-line behaviour of the scenario program, as the linked Catch2 (3.7.1) gives it.
#   cmake -DPROGRAM=/path/to/test_rvk [-DWORK_DIR=/scratch/dir] -P scenario_program_test.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED PROGRAM OR NOT EXISTS "${PROGRAM}")
    message(FATAL_ERROR "PROGRAM must name the built scenario program (got '${PROGRAM}')")
endif()
if(NOT DEFINED WORK_DIR)
    set(WORK_DIR "${CMAKE_CURRENT_BINARY_DIR}/scenario_program_test.work")
endif()
file(MAKE_DIRECTORY "${WORK_DIR}")

find_program(XMLLINT xmllint)
if(NOT XMLLINT)
    message(FATAL_ERROR "xmllint not found: it is needed to check the JUnit and XML reports (Debian: libxml2-utils)")
endif()

set(failed_cases "")

# Regexes span lines: a failure report shows their newlines as \n.
function(show_regex re)
    string(REPLACE "\n" "\\n" escaped "${re}")
    set(shown "${escaped}" PARENT_SCOPE)
endfunction()

# check_run(<behaviour> [ARGS a...] EXIT <code> [OUT re...] [NOT_OUT re...] [ERR re...]
#           [REPORT <file> [REPORT_HAS re...]])
# Every run must also leave stderr free of sanitizer reports.
function(check_run behaviour)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXIT;REPORT" "ARGS;OUT;NOT_OUT;ERR;REPORT_HAS")
    if(arg_REPORT)
        # A report left over from an earlier run must not pass for this one.
        file(REMOVE "${arg_REPORT}")
    endif()

    execute_process(
        COMMAND "${PROGRAM}" ${arg_ARGS}
        WORKING_DIRECTORY "${WORK_DIR}"
        OUTPUT_VARIABLE out
        ERROR_VARIABLE err
        RESULT_VARIABLE code
        TIMEOUT 120)

    set(problems "")
    if(NOT code STREQUAL arg_EXIT)
        string(APPEND problems "\n  exit code: expected ${arg_EXIT}, got ${code}")
    endif()
    foreach(re IN LISTS arg_OUT)
        if(NOT out MATCHES "${re}")
            show_regex("${re}")
            string(APPEND problems "\n  stdout does not match: ${shown}")
        endif()
    endforeach()
    foreach(re IN LISTS arg_NOT_OUT)
        if(out MATCHES "${re}")
            show_regex("${re}")
            string(APPEND problems "\n  stdout matches, but must not: ${shown}")
        endif()
    endforeach()
    foreach(re IN LISTS arg_ERR)
        if(NOT err MATCHES "${re}")
            show_regex("${re}")
            string(APPEND problems "\n  stderr does not match: ${shown}")
        endif()
    endforeach()
    if(err MATCHES "runtime error|Sanitizer")
        string(APPEND problems "\n  stderr holds a sanitizer report")
    endif()

    set(report "")
    if(arg_REPORT)
        if(NOT EXISTS "${arg_REPORT}")
            string(APPEND problems "\n  report not written: ${arg_REPORT}")
        else()
            execute_process(
                COMMAND "${XMLLINT}" --noout "${arg_REPORT}"
                ERROR_VARIABLE lint
                RESULT_VARIABLE lint_code)
            if(NOT lint_code EQUAL 0)
                string(APPEND problems "\n  report is not well-formed XML:\n${lint}")
            endif()
            file(READ "${arg_REPORT}" report)
            foreach(re IN LISTS arg_REPORT_HAS)
                if(NOT report MATCHES "${re}")
                    show_regex("${re}")
                    string(APPEND problems "\n  report does not match: ${shown}")
                endif()
            endforeach()
        endif()
    endif()

    if(problems)
        list(JOIN arg_ARGS "' '" shown_args)
        set(text "FAILED: ${behaviour}\n  args: '${shown_args}'${problems}")
        string(APPEND text "\n--- stdout ---\n${out}\n--- stderr ---\n${err}")
        if(report)
            string(APPEND text "\n--- report ---\n${report}")
        endif()
        message(NOTICE "${text}\n")
        set(failed_cases "${failed_cases}\n  ${behaviour}" PARENT_SCOPE)
    else()
        message(STATUS "ok: ${behaviour}")
    endif()
endfunction()

# Moves the first line of the variable <text_var> into <line_var>.
function(pop_line text_var line_var)
    set(text "${${text_var}}")
    string(FIND "${text}" "\n" at)
    if(at EQUAL -1)
        set(line "${text}")
        set(text "")
    else()
        string(SUBSTRING "${text}" 0 ${at} line)
        math(EXPR at "${at} + 1")
        string(SUBSTRING "${text}" ${at} -1 text)
    endif()
    set(${text_var} "${text}" PARENT_SCOPE)
    set(${line_var} "${line}" PARENT_SCOPE)
endfunction()

# The assertions of an XML report written with -s, one line each in run order:
#   <scenario> / <sections, outermost first> / <macro>( <captured expression> )
# xmllint undoes the XML escapes, so every text comes out as the program captured it.
function(report_assertions report out_var)
    execute_process(
        COMMAND "${XMLLINT}" --xpath "count(//Expression)" "${report}"
        OUTPUT_VARIABLE count
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(lines "")
    if(count GREATER 0)
        foreach(i RANGE 1 ${count})
            set(e "(//Expression)[${i}]")
            set(s "${e}/ancestor::Section")
            # Sections nested deeper than three show as "...", which no expected line holds.
            execute_process(
                COMMAND "${XMLLINT}" --xpath
                    "concat(${e}/ancestor::TestCase/@name, '\t', count(${s}), '\t', ${s}[last()]/@name, '\t', ${s}[last() - 1]/@name, '\t', ${s}[last() - 2]/@name, '\t', ${e}/@type, '\t', ${e}/Original)"
                    "${report}"
                OUTPUT_VARIABLE fields
                RESULT_VARIABLE code)
            if(NOT code EQUAL 0 OR NOT fields MATCHES "^([^\t]*)\t([0-9]+)\t([^\t]*)\t([^\t]*)\t([^\t]*)\t([^\t]*)\t(.*)$")
                message(FATAL_ERROR "xmllint could not read assertion ${i} of ${report}: ${fields}")
            endif()
            set(line "${CMAKE_MATCH_1}")
            foreach(section IN ITEMS "${CMAKE_MATCH_3}" "${CMAKE_MATCH_4}" "${CMAKE_MATCH_5}")
                if(NOT section STREQUAL "")
                    string(APPEND line " / ${section}")
                endif()
            endforeach()
            if(CMAKE_MATCH_2 GREATER 3)
                string(APPEND line " / ...")
            endif()
            string(STRIP "${CMAKE_MATCH_7}" expression)
            string(APPEND lines "${line} / ${CMAKE_MATCH_6}( ${expression} )\n")
        endforeach()
    endif()
    set(${out_var} "${lines}" PARENT_SCOPE)
endfunction()

# check_assertions(<behaviour> <report> <expected list>)
# The report's assertions must be those of the list, line for line; '#' lines and blank lines of the
# list are comments.
function(check_assertions behaviour report expected_file)
    report_assertions("${report}" reported)
    file(READ "${expected_file}" listed)
    set(expected "")
    while(NOT listed STREQUAL "")
        pop_line(listed line)
        if(NOT line STREQUAL "" AND NOT line MATCHES "^#")
            string(APPEND expected "${line}\n")
        endif()
    endwhile()
    if(reported STREQUAL expected)
        message(STATUS "ok: ${behaviour}")
        return()
    endif()

    set(shown_report "${WORK_DIR}/reported_assertions.txt")
    file(WRITE "${shown_report}" "${reported}")
    set(n 0)
    while(1)
        math(EXPR n "${n} + 1")
        pop_line(expected want)
        pop_line(reported got)
        if(NOT want STREQUAL got)
            break()
        endif()
    endwhile()
    foreach(text IN ITEMS want got)
        if(${text} STREQUAL "")
            set(${text} "(no more assertions)")
        endif()
    endforeach()
    message(NOTICE "FAILED: ${behaviour}\n  first difference, at assertion ${n}:"
        "\n    expected: ${want}\n    reported: ${got}"
        "\n  expected: ${expected_file}\n  reported: ${shown_report}\n")
    set(failed_cases "${failed_cases}\n  ${behaviour}" PARENT_SCOPE)
endfunction()

# Registration order and assertion count of each scenario.
set(scenario_names
    "Scenario: Graph properties"
    "Scenario: Computing paths"
    "Scenario: Shortest paths"
    "Scenario: Decorators"
    "Scenario: Deep copy")
set(scenario_assertions 29 1 4 29 29)

# A regex with the scenario names in registration order, each wrapped in <before>/<after>.
function(names_in_order out_var before after separator)
    set(parts "")
    foreach(name IN LISTS scenario_names)
        list(APPEND parts "${before}${name}${after}")
    endforeach()
    list(JOIN parts "${separator}" joined)
    set(${out_var} "${joined}" PARENT_SCOPE)
endfunction()

names_in_order(listed_exactly "  " "\n +\\[graph t\\]\n" "")
names_in_order(finished_in_order "s: " "\n" ".*")
names_in_order(reported_in_order "<TestCase name=\"" "\"" ".*")

set(all_passed "All tests passed \\(92 assertions in 5 test cases\\)")

check_run("a run without arguments runs all five scenarios and passes"
    EXIT 0
    OUT "^Randomness seeded to: [0-9]+\n" "${all_passed}"
    NOT_OUT "Filters: ")

foreach(name count IN ZIP_LISTS scenario_names scenario_assertions)
    check_run("'${name}' selected by its name runs alone"
        ARGS "${name}"
        EXIT 0
        OUT "^Filters: \"${name}\"\n" "All tests passed \\(${count} assertions? in 1 test case\\)")
endforeach()

# -d prints a line as each scenario ends, which shows the order they ran in.
check_run("the tag selects all five scenarios, run in registration order"
    ARGS "[graph t]" -d yes
    EXIT 0
    OUT "^Filters: \\[graph t\\]\n" "${finished_in_order}" "${all_passed}")

check_run("listing the scenarios shows the five names with their tag"
    ARGS --list-tests
    EXIT 0
    OUT "All available test cases:\n${listed_exactly}5 test cases\n")

check_run("listing the tags shows the one tag shared by all five"
    ARGS --list-tags
    EXIT 0
    OUT "All available tags:\n +5 +\\[graph t\\]\n1 tag\n")

check_run("a name matching nothing runs no scenario"
    ARGS "No such scenario"
    EXIT 2
    OUT "No test cases matched '\"No such scenario\"'" "No tests ran")

check_run("a name matching nothing fails as unmatched when that warning is on"
    ARGS -w UnmatchedTestSpec "No such scenario"
    EXIT 3
    OUT "No tests ran")

# A comma inside a tag makes the filter invalid; Catch2 before 3.7.1 exited with 1 here.
check_run("an invalid filter is refused"
    ARGS "[graph,t]"
    EXIT 5
    OUT "Invalid Filter: \\[graph,t\\]"
    NOT_OUT "Randomness seeded to")

check_run("a shard index not below the shard count is refused"
    ARGS --shard-count 2 --shard-index 2
    EXIT 1
    ERR "The shard count \\(2\\) must be greater than the shard index \\(2\\)")

check_run("help prints the usage and runs nothing"
    ARGS --help
    EXIT 0
    OUT "usage:" "--shard-index"
    NOT_OUT "All tests passed")

# Catch2 before 3.7.1 answered a malformed command line with 255.
check_run("an unknown option is refused as a malformed command line"
    ARGS --no-such-option
    EXIT 1
    ERR "Unrecognised token: --no-such-option")

check_run("the JUnit reporter writes a well-formed report without failures"
    ARGS -r junit -o "${WORK_DIR}/report.junit.xml"
    EXIT 0
    REPORT "${WORK_DIR}/report.junit.xml"
    REPORT_HAS "<testsuite [^>]*errors=\"0\" failures=\"0\"[^>]*tests=\"92\"")

check_run("the XML reporter writes a well-formed report of 92 successes"
    ARGS -r xml -o "${WORK_DIR}/report.xml"
    EXIT 0
    REPORT "${WORK_DIR}/report.xml"
    REPORT_HAS
        "${reported_in_order}"
        "\n  <OverallResults successes=\"92\" failures=\"0\"[^>]*/>\n  <OverallResultsCases successes=\"5\" failures=\"0\"")

# With -s the XML report holds every assertion; their texts and sections are the program's interface.
check_run("the XML reporter with -s writes a well-formed report of every assertion"
    ARGS -r xml -s -o "${WORK_DIR}/report-all.xml"
    EXIT 0
    REPORT "${WORK_DIR}/report-all.xml")
check_assertions("the report holds the assertions of scenario_assertions.txt, texts, sections and order"
    "${WORK_DIR}/report-all.xml"
    "${CMAKE_CURRENT_LIST_DIR}/scenario_assertions.txt")

if(failed_cases)
    message(FATAL_ERROR "scenario program: failed behaviours:${failed_cases}")
endif()
