"""HTTP server that takes a request and never answers it.

Usage: stalled_http_peer.py OUTDIR
Prints the port it listens on (127.0.0.1), then serves until killed. Each request it went
silent on is noted as OUTDIR/stalledN once its head has come in.
"""
import os
import socket
import sys
import threading

outdir = sys.argv[1]
held = []
count = 0
lock = threading.Lock()


def serve(conn):
    global count
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(4096)
        if not chunk:
            return
        data += chunk
    with lock:
        count += 1
        open(os.path.join(outdir, "stalled%d" % count), "w").close()
    # Read what comes and say nothing, with the connection kept open.
    while conn.recv(4096):
        pass


listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(16)
print(listener.getsockname()[1], flush=True)
while True:
    conn, _ = listener.accept()
    held.append(conn)
    threading.Thread(target=serve, args=(conn,), daemon=True).start()
