"""A throw-away FTP server for the update tests.

usage: ftp_server.py ROOT USER PASSWORD LOG
Serves ROOT on 127.0.0.1 on a free port, prints the port on its first line of output and
writes one line per connection ("CONNECT") and per command ("RETR /quorvane/VersaoFTP.ini")
to LOG. Ends when its standard input is closed.
"""
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, user, password, log_path = sys.argv[1:5]
logging.basicConfig(level=logging.WARNING)
log = open(log_path, "a", buffering=1)


class LoggingHandler(FTPHandler):
    def on_connect(self):
        log.write("CONNECT\n")

    def pre_process_command(self, line, cmd, arg):
        if cmd != "PASS":
            log.write(line + "\n")
        return super().pre_process_command(line, cmd, arg)


authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elr")
LoggingHandler.authorizer = authorizer
LoggingHandler.passive_ports = None
server = FTPServer(("127.0.0.1", 0), LoggingHandler)
print(server.address[1], flush=True)


def watch_stdin():
    # The test closes our input when it is done (or dies): leave at once.
    sys.stdin.read()
    os._exit(0)


threading.Thread(target=watch_stdin, daemon=True).start()
server.serve_forever(handle_exit=False)
