#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads an application's windows through AT-SPI, as a screen reader does:
# waits for the application to show the named control, prints every object
# of its windows, presses a button by its action, waits for the window that
# opens, and prints that one too. One JSON object a line; a line with
# "error" when something does not come within the time given.
#
#   atspi_tree.py APPLICATION CONTROL BUTTON WINDOW
import json
import sys
import time

import pyatspi

WAIT_SECONDS = 60


def say(**fields):
    print(json.dumps(fields), flush=True)


def objects(accessible, window, path=''):
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is None:
            continue
        here = path + '/' + child.getRoleName()
        yield window, here, child
        yield from objects(child, window, here)


def application(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def find(app, role, name, window=None):
    if app is None:
        return None
    for i in range(app.childCount):
        top = app.getChildAtIndex(i)
        if top is None or (window is not None and top.name != window):
            continue
        if top.getRoleName() == role and top.name == name:
            return top
        for _, _, accessible in objects(top, top.name):
            if accessible.getRoleName() == role and accessible.name == name:
                return accessible
    return None


def wait_for(what, look):
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        try:
            found = look()
        except Exception:  # an object may go while it is read
            found = None
        if found is not None:
            return found
        time.sleep(0.1)
    say(error='no ' + what + ' within %d s' % WAIT_SECONDS)
    sys.exit(1)


def dump(window):
    for _, path, accessible in objects(window, window.name):
        states = sorted(s.value_nick for s in accessible.getState().getStates())
        say(window=window.name, path=path, role=accessible.getRoleName(), name=accessible.name,
            description=accessible.description, states=states)


def main():
    app_name, control, button, window_name = sys.argv[1:5]
    app = wait_for('application ' + app_name, lambda: application(app_name))
    wait_for(control, lambda: find(app, 'filler', control))
    main_window = find(app, 'filler', control).parent
    say(window=main_window.name, path='', role=main_window.getRoleName(), name=main_window.name,
        description='', states=[])
    dump(main_window)
    press = find(app, 'push button', button)
    started = time.monotonic()
    press.queryAction().doAction(0)
    say(pressed=button, seconds=time.monotonic() - started)
    opened = wait_for(window_name, lambda: find(app, 'dialog', window_name))
    say(window=opened.name, path='', role=opened.getRoleName(), name=opened.name,
        description=opened.description, states=[])
    dump(opened)


main()
