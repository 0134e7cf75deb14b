#!/usr/bin/env bash
# Fails when a case of a parameterised test is numbered instead of named: a number says nothing,
# and without a name ctest shows the case's value, which can be raw bytes that change from build
# to build. Prints each such test. Usage: readable_case_names.sh TEST_PROGRAM...
status=0
for program in "$@"; do
    listing=$("$program" --gtest_list_tests) || {
        echo "cannot list the tests of $program"
        exit 1
    }
    awk '/^[^ ]/ { suite = $1 }
         /^  / {
             sub(/ *#.*/, "")
             if ($1 ~ /\/[0-9]+$/) { print "numbered, not named: " suite $1; bad = 1 }
         }
         END { exit bad }' <<<"$listing" || status=1
done
exit $status
