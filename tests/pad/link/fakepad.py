#!/usr/bin/python3
# Stands in for the notation pad in the link tests: connects once to the address it is
# given and appends every byte it receives to $FAKE_PAD_LOG until the link closes.
import os
import socket
import time

path = os.environ.get("QUAVORO_PAD_SOCKET", "")
log = os.environ.get("FAKE_PAD_LOG")
if not log:
    # A pad that never links: the test plays the pad over the socket itself.
    time.sleep(300)
    raise SystemExit(0)
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.connect(path)
s.settimeout(120)
with open(log, "ab", buffering=0) as out:
    while True:
        try:
            data = s.recv(65536)
        except socket.timeout:
            break
        if not data:
            break
        out.write(data)
