#!/usr/bin/python3
"""A throw-away SMTP server for the mail tests and benchmarks.

Listens on 127.0.0.1:PORT and writes every message it accepts, byte for
byte as the client sent it, to MAILDIR/new/ (one file each), with two lines
in front: "X-MailFrom: <sender>" and "X-RcptTo: <recipients>". Optional:
STARTTLS with a certificate and key, and AUTH against one user.
Prints "ready" once it listens. Stop it with SIGTERM.

Run with /usr/bin/python3 (Debian's python3-aiosmtpd).
"""

import argparse
import asyncio
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class MaildirWriter:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0
        for sub in ("tmp", "new", "cur"):
            os.makedirs(os.path.join(folder, sub), exist_ok=True)

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        name = "%06d.%d.eml" % (self.count, os.getpid())
        head = "X-MailFrom: %s\r\nX-RcptTo: %s\r\n" % (envelope.mail_from, ", ".join(envelope.rcpt_tos))
        tmp = os.path.join(self.folder, "tmp", name)
        with open(tmp, "wb") as f:
            f.write(head.encode("utf-8", "replace"))
            f.write(envelope.original_content)
        os.rename(tmp, os.path.join(self.folder, "new", name))
        return "250 OK"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--maildir", required=True)
    p.add_argument("--tls-cert")
    p.add_argument("--tls-key")
    p.add_argument("--user")
    p.add_argument("--password", default="")
    a = p.parse_args()

    context = None
    if a.tls_cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(a.tls_cert, a.tls_key)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login == a.user.encode()
              and auth_data.password == a.password.encode())
        return AuthResult(success=ok, handled=False)

    handler = MaildirWriter(a.maildir)
    loop = asyncio.new_event_loop()

    def factory():
        return SMTP(handler, hostname="localhost", data_size_limit=None,
                    tls_context=context, require_starttls=False,
                    authenticator=authenticator if a.user else None,
                    auth_required=bool(a.user), auth_require_tls=False)

    server = loop.run_until_complete(loop.create_server(factory, "127.0.0.1", a.port))
    print("ready", flush=True)
    try:
        loop.run_forever()
    finally:
        server.close()


if __name__ == "__main__":
    sys.exit(main())
