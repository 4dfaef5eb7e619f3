#!/usr/bin/python3
# Stands in for the notation pad in the link tests: connects once to the address it is
# given and appends every byte it receives to $FAKE_PAD_LOG until the link closes.
import os
import socket

path = os.environ.get("QUAVORO_PAD_SOCKET", "")
log = os.environ["FAKE_PAD_LOG"]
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
