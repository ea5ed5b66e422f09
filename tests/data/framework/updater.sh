#!/bin/sh
# Stands in for the updater beside the program: appends each argument it was
# started with, one per line, to the file named by SOREL_TEST_UPDATER_LOG.
for argument in "$@"; do
    printf '%s\n' "$argument" >> "$SOREL_TEST_UPDATER_LOG"
done
