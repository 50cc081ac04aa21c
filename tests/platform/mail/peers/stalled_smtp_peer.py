"""SMTP server over implicit TLS that stops answering once a message's DATA has come in.

Usage: stalled_smtp_peer.py CERT KEY USER PASSWORD OUTDIR
Prints the port it listens on (127.0.0.1), then serves until killed. It greets, logs the client
in and takes the envelope as a server does; after the message's text it says nothing more and
keeps the connection open. Each message it went silent on is noted as OUTDIR/stalledN.
"""
import asyncio
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

cert, key, user, password, outdir = sys.argv[1:6]


def authenticate(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and \
        auth_data.login.decode() == user and auth_data.password.decode() == password
    return AuthResult(success=ok, handled=False)


class Silent:
    count = 0

    async def handle_DATA(self, server, session, envelope):
        Silent.count += 1
        open(os.path.join(outdir, "stalled%d" % Silent.count), "w").close()
        await asyncio.Event().wait()


async def main():
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        lambda: SMTP(Silent(), authenticator=authenticate, auth_require_tls=False,
                     hostname="localhost", timeout=3600),
        host="127.0.0.1", port=0, ssl=context)
    print(server.sockets[0].getsockname()[1], flush=True)
    async with server:
        await server.serve_forever()


asyncio.run(main())
