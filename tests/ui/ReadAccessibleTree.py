"""Reads the windows of the process whose id is the first argument as a
screen reader does, through AT-SPI, and prints every accessible object as one
JSON object a line: the name of its top-level window, its role, name and
description, its states, and the names of the objects that label it (on
Linux Qt names a list by its label instead of by its accessible name).

The application registers with the accessibility bus some time after it
starts: it is looked for until the number of seconds in the second argument
has passed.
"""

import json
import sys
import time

import pyatspi


def application(pid, seconds):
    deadline = time.monotonic() + seconds
    while True:
        for candidate in pyatspi.Registry.getDesktop(0):
            if candidate is not None and candidate.get_process_id() == pid:
                return candidate
        if time.monotonic() > deadline:
            sys.exit(f"no application of process {pid} on the accessibility bus")
        time.sleep(0.05)


def labels(accessible):
    names = []
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def report(accessible, window):
    states = accessible.getState().getStates()
    line = {
        "window": window,
        "role": accessible.getRoleName(),
        "name": accessible.name,
        "description": accessible.description,
        "states": sorted(state.value_nick for state in states),
        "labels": labels(accessible),
    }
    print(json.dumps(line))
    for child in accessible:
        if child is not None:
            report(child, window)


def main():
    found = application(int(sys.argv[1]), float(sys.argv[2]))
    for window in found:
        if window is not None:
            report(window, window.name)


main()
