#!/usr/bin/python3
"""Reads a request to the game server back without the game's own code.

Given a mail stored by smtp_capture_server.py (N.eml), takes its attachment
with Python's email package; given --file, a request file as saved. The
file is the game's data stream: a header (version tag, name, compression
flag, body size) and a body whose first string is the request text. Prints
the request's "key = value" lines as "key<TAB>value" lines, with the
attachment's file name under "@filename", the subject under "@subject",
the mail's content type under "@type" and its plain text part (decoded by
its charset and transfer encoding, line ends as LF, on one line with "\\n"
between lines) under "@body" when read from a mail.
"""
import argparse
import email
import email.policy
import struct
import sys
import zlib


def read_string(data, at):
    (length,) = struct.unpack_from("<I", data, at)
    at += 4
    if at + length > len(data):
        raise ValueError("string runs past the end")
    return data[at:at + length], at + length


def request_text(data):
    _tag, at = read_string(data, 0)
    _name, at = read_string(data, at)
    compressed = data[at]
    at += 1
    (size,) = struct.unpack_from("<I", data, at)
    at += 4
    body = data[at:]
    if compressed:
        body = zlib.decompress(body)
    if len(body) != size:
        raise ValueError("body size %d, header says %d" % (len(body), size))
    text, _ = read_string(body, 0)
    # The five bytes the code page leaves undefined read as U+FFFD: a
    # crafted message may hold them.
    return text.decode("cp1252", errors="replace")


def fields(text):
    found = {}
    for line in text.split("\n"):
        key, equals, value = line.partition("=")
        if equals:
            found[key.strip()] = value.strip()
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("path")
    parser.add_argument("--file", action="store_true")
    arguments = parser.parse_args()
    with open(arguments.path, "rb") as source:
        raw = source.read()
    result = {}
    if arguments.file:
        data = raw
    else:
        message = email.message_from_bytes(raw, policy=email.policy.default)
        attachments = [part for part in message.walk() if part.get_filename()]
        if len(attachments) != 1:
            print("expected one attachment, found %d" % len(attachments), file=sys.stderr)
            return 1
        result["@filename"] = attachments[0].get_filename()
        result["@subject"] = str(message["Subject"] or "")
        result["@type"] = message.get_content_type()
        texts = [part for part in message.walk()
                 if part.get_content_type() == "text/plain" and not part.get_filename()]
        if texts:
            # As a mail reader shows it: decoded by the part's own labels.
            body = texts[0].get_content()
            result["@body"] = body.replace("\r\n", "\n").rstrip("\n").replace("\n", "\\n")
        data = attachments[0].get_payload(decode=True)
    result.update(fields(request_text(data)))
    for key in sorted(result):
        sys.stdout.write("%s\t%s\n" % (key, result[key]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
