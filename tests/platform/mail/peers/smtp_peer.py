"""SMTP server over implicit TLS for the mail tests.

Usage: smtp_peer.py CERT KEY USER PASSWORD OUTDIR
Prints the port it listens on (127.0.0.1), then serves until killed. Every message accepted is
written to OUTDIR/messageN.json: envelope, the headers the tests look at and each MIME part.
"""
import asyncio
import base64
import json
import os
import ssl
import sys
from email import message_from_bytes

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

cert, key, user, password, outdir = sys.argv[1:6]


def authenticate(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and \
        auth_data.login.decode() == user and auth_data.password.decode() == password
    return AuthResult(success=ok, handled=False)


class Recorder:
    count = 0

    async def handle_DATA(self, server, session, envelope):
        msg = message_from_bytes(envelope.content)
        parts = []
        for part in (msg.walk() if msg.is_multipart() else [msg]):
            if part.is_multipart():
                continue
            payload = part.get_payload(decode=True) or b""
            parts.append({
                "contentType": part.get_content_type(),
                "charset": part.get_content_charset() or "",
                "encoding": part.get("Content-Transfer-Encoding", ""),
                "filename": part.get_filename() or "",
                "payload": base64.b64encode(payload).decode(),
            })
        record = {
            "mailFrom": envelope.mail_from,
            "rcptTos": envelope.rcpt_tos,
            "authenticated": bool(session.authenticated),
            "headers": {h: str(msg.get(h, "")) for h in
                        ("From", "Reply-To", "To", "Subject", "Date", "MIME-Version")},
            "contentType": msg.get_content_type(),
            "allHeaders": [[k, str(v)] for k, v in msg.items()],
            "parts": parts,
        }
        Recorder.count += 1
        with open(os.path.join(outdir, "message%d.json" % Recorder.count), "w") as f:
            json.dump(record, f)
        return "250 Message accepted"


async def main():
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        lambda: SMTP(Recorder(), authenticator=authenticate, auth_require_tls=False,
                     hostname="localhost"),
        host="127.0.0.1", port=0, ssl=context)
    print(server.sockets[0].getsockname()[1], flush=True)
    async with server:
        await server.serve_forever()


asyncio.run(main())
