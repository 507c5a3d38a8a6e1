#!/usr/bin/env python3
"""Hostile clients beside a normal one, against a release build of the program on loopback.

  hostile_clients.py PROGRAM mixed [SECONDS]
      Stalled bodies, greedy streams and idle half-sent heads for SECONDS (60 by default) while a
      normal client asks questions on both ports one after another; prints the normal client's
      latency (median, 99th percentile, worst) and the server's peak memory.
  hostile_clients.py PROGRAM memory
      Each memory attack against a fresh server, with the server's peak memory after it: four
      4 MB chat bodies of "[" at once, and 200 clients that never read, each asking for a stream
      with a 2 MB model name.
  hostile_clients.py PROGRAM non-reading [CLIENTS]
      CLIENTS connections (240 by default) to the web port that each pipeline 2,000 requests for
      the page and never read; once the server has stopped sending, prints what the kernel holds
      in the server's sockets (from ss), all TCP memory (/proc/net/sockstat) and the server's
      resident memory.
  hostile_clients.py PROGRAM held-answers [CLIENTS]
      CLIENTS connections (700 by default) to the web port that each pipeline two questions of
      55,000 letters (an answer of about 165 KB) through 4 KB receive buffers and never read; once the server has stopped
      sending, one client that reads asks the same question. Prints the bytes that client got
      and whether its answer was whole, and the server's peak memory (VmHWM).

  hostile_clients.py PROGRAM burst-reader [CLIENTS]
      CLIENTS connections (1,000 by default) to the web port that each ask for a 137 KB answer
      and never read (4 KB receive buffers), each one that the server closes replaced by a
      new one; beside them, a client that reads 16 KB every 700 ms, then one that reads 8 KB
      every 1.5 s (each with a receive buffer of one read), BURST_TRIES tries each (5 by default).
      The answers held come to twice the listener's limit, so it closes non-readers. Prints how
      many tries got their answer whole, how many non-readers the server closed, and the
      server's peak memory and its resident memory once the crowd is gone.
  hostile_clients.py PROGRAM unfinished-heads [CLIENTS]
      CLIENTS idle connections (800 by default) to the web port, each holding a 60 KB head that
      never ends; beside them, the two burst readers as above.
  hostile_clients.py PROGRAM many-fields [CLIENTS]
      CLIENTS connections (1,000 by default) to each port that each send a complete 65 KB head
      of 16,300 "a:" fields, held open until answered; prints the server's memory before, at
      its peak and 10 s after the attack.
  hostile_clients.py PROGRAM slowloris [CLIENTS]
      CLIENTS connections (900 by default) to the web port that each send a head one line every
      5 s and never end it, opened again when the server closes them, for 40 s beside a normal
      client on both ports; prints how many the server held and closed, the normal client's
      latency, and the server's memory and threads.
  hostile_clients.py PROGRAM flood-churn [SECONDS]
      20 clients ask questions without pause on both ports for SECONDS (60 by default) while a
      catalogue on loopback publishes a new version of a module again and again and the server
      installs each one (the one it replaces removed from its folder); prints the requests, the
      failures, and the server's memory and threads at the start and at the end. Builds the
      module with QEM_BUILD (build/release/tools/qem-build by default).

  hostile_clients.py PROGRAM chunked-tail
      One connection at a time, each against a fresh server: a chunked chat body whose chunk
      extension never ends, then one whose trailer has 200 MB of fields, each sent for at most
      10 s; prints the answer, the bytes the server took, and its memory before, at its peak and
      after.
  hostile_clients.py PROGRAM waiting-bodies [CLIENTS]
      CLIENTS connections (350 by default) to the web port that each send a whole 60 KB chat head
      declaring a 4 MB body, and then nothing; beside them, the burst readers as above.
  hostile_clients.py PROGRAM wide-non-readers [CLIENTS]
      CLIENTS connections (1,000 by default) that ask for a 137 KB answer and never read through
      32 KB receive buffers (those closed replaced); beside them, clients that read 4 KB and 8 KB
      at a time through buffers of that size, 0.7 s apart. Prints how many tries were whole, the
      busiest server thread's share of a core during the flood, and an ordinary question's time.
  hostile_clients.py PROGRAM full-console
      Starts the server with standard output and standard error on one pipe that is full before
      it starts; prints the time to its first answer.

Every .qem file beside PROGRAM is served. Traffic goes only to 127.0.0.1; every loop is bounded
in time and count, and the server is stopped at the end.
"""
import asyncio
import http.client
import json
import multiprocessing
import os
import re
import resource
import shutil
import socket
import subprocess
import sys
import tempfile
import time

WEB_PORT = 18490
API_PORT = 18491
QUESTION = "What is ginger?"
PIPELINED = 2000  # requests each non-reading client sends: more than the server answers before it stops


class Server:
    """The program in a folder of its own, with the modules beside PROGRAM."""

    def __init__(self, program, manifest_url=None):
        self.folder = tempfile.mkdtemp(prefix="tolvaran-hostile-")
        shutil.copy(program, os.path.join(self.folder, "tolvaran"))
        source = os.path.dirname(os.path.abspath(program))
        for name in os.listdir(source):
            if name.endswith(".qem"):
                os.symlink(os.path.join(source, name), os.path.join(self.folder, name))
        self.log = open(os.path.join(self.folder, "server.out"), "w")
        env = dict(os.environ, TOLVARAN_NO_HANDOFF="1")
        # Without a manifest of its own, the server looks for no updates.
        updates = (["--update-url", manifest_url, "--modules-url", manifest_url] if manifest_url
                   else ["--no-update-check"])
        self.process = subprocess.Popen(
            [os.path.join(self.folder, "tolvaran"), "--no-open", "--accept-terms", *updates,
             "--port", str(WEB_PORT), "--api-port", str(API_PORT)],
            cwd=self.folder, stdout=self.log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, env=env)
        for _ in range(200):
            try:
                socket.create_connection(("127.0.0.1", API_PORT), timeout=1).close()
                return
            except OSError:
                time.sleep(0.1)
        raise SystemExit("the server did not start")

    def memory(self):
        """Resident and peak resident memory in MB, from /proc."""
        fields = {}
        with open(f"/proc/{self.process.pid}/status") as status:
            for line in status:
                name, _, value = line.partition(":")
                if name in ("VmRSS", "VmHWM"):
                    fields[name] = int(value.split()[0]) / 1024
        return fields.get("VmRSS", 0.0), fields.get("VmHWM", 0.0)

    def threads(self):
        with open(f"/proc/{self.process.pid}/status") as status:
            for line in status:
                if line.startswith("Threads:"):
                    return int(line.split()[1])
        return 0

    def logged(self, text):
        """How many lines of the server's output contain `text`."""
        self.log.flush()
        with open(os.path.join(self.folder, "server.out")) as out:
            return sum(text in line for line in out)

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.log.close()
        shutil.rmtree(self.folder, ignore_errors=True)


def chat_body(stream=False, model=None, content=QUESTION):
    body = {"messages": [{"role": "user", "content": content}]}
    if stream:
        body["stream"] = True
    if model is not None:
        body["model"] = model
    return json.dumps(body).encode()


def post_head(path, port, length, extra=""):
    return (f"POST {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nContent-Type: application/json\r\n"
            f"Origin: http://127.0.0.1:{port}\r\n{extra}Content-Length: {length}\r\n\r\n").encode()


# ---------------------------------------------------------------------------------------------
# Attackers (asyncio, all bounded by `deadline`)
# ---------------------------------------------------------------------------------------------
async def send_and_hold(port, deadline, opening):
    """Sends `opening` and waits for the server to give up; starts again until the deadline."""
    while time.monotonic() < deadline:
        writer = None
        try:
            reader, writer = await asyncio.open_connection("127.0.0.1", port)
            writer.write(opening)
            await writer.drain()
            await asyncio.wait_for(reader.read(), max(0.1, deadline - time.monotonic()))
        except (OSError, asyncio.TimeoutError):
            await asyncio.sleep(0.1)
        finally:
            if writer is not None:
                writer.close()


async def stalled_body(path, port, deadline):
    """Announces 1000 bytes, sends one, waits."""
    await send_and_hold(port, deadline, post_head(path, port, 1000) + b"{")


async def idle_head(port, deadline):
    """Half a request head, then silence."""
    await send_and_hold(port, deadline, f"GET /api/modules HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nX-Wait: ".encode())


async def greedy_stream(port, deadline, requests, model):
    """Pipelines streamed chats and never reads an answer, so the server's output backs up."""
    while time.monotonic() < deadline:
        try:
            reader, writer = await asyncio.open_connection("127.0.0.1", port)
            body = chat_body(stream=True, model=model)
            for _ in range(requests):
                writer.write(post_head("/v1/chat/completions", port, len(body)) + body)
            await asyncio.wait_for(writer.drain(), max(0.1, deadline - time.monotonic()))
            await asyncio.sleep(max(0.0, deadline - time.monotonic()))
        except (OSError, asyncio.TimeoutError):
            await asyncio.sleep(0.1)
        finally:
            try:
                writer.transport.abort()
            except Exception:
                pass


# ---------------------------------------------------------------------------------------------
# The normal client: its own process, so that the attackers' event loop does not slow it
# ---------------------------------------------------------------------------------------------
def normal_client(seconds, results):
    latencies, failures = [], 0
    web = http.client.HTTPConnection("127.0.0.1", WEB_PORT, timeout=35)
    api = http.client.HTTPConnection("127.0.0.1", API_PORT, timeout=35)
    body = chat_body()
    deadline = time.monotonic() + seconds
    turn = 0
    while time.monotonic() < deadline:
        turn += 1
        start = time.perf_counter()
        try:
            if turn % 2:
                web.request("GET", "/api/query?q=What+is+ginger%3F")
                response = web.getresponse()
            else:
                api.request("POST", "/v1/chat/completions", body, {"Content-Type": "application/json"})
                response = api.getresponse()
            response.read()
            if response.status != 200:
                failures += 1
        except (OSError, http.client.HTTPException):
            failures += 1
            web.close()
            api.close()
        latencies.append((time.perf_counter() - start) * 1000)
        time.sleep(0.01)
    results.put((latencies, failures))


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


async def mixed(server, seconds):
    deadline = time.monotonic() + seconds
    tasks = []
    for path, port in (("/v1/chat/completions", API_PORT), ("/v1/chat/completions", WEB_PORT),
                       ("/api/settings", WEB_PORT)):
        tasks += [asyncio.create_task(stalled_body(path, port, deadline)) for _ in range(8)]
    tasks += [asyncio.create_task(greedy_stream(port, deadline, 50, "m" * 200))
              for port in (API_PORT, WEB_PORT) for _ in range(50)]
    tasks += [asyncio.create_task(idle_head(port, deadline)) for port in (API_PORT, WEB_PORT) for _ in range(300)]
    await asyncio.sleep(1)  # the attack is in place before the normal client starts

    results = multiprocessing.Queue()
    client = multiprocessing.Process(target=normal_client, args=(max(1, seconds - 2), results))
    client.start()
    while client.is_alive():
        await asyncio.sleep(0.5)
    latencies, failures = results.get()
    await asyncio.gather(*tasks)
    _, peak = server.memory()
    print(f"attack: 24 stalled bodies, 100 greedy stream pipelines of 50 requests, 600 idle heads; {seconds} s")
    print(f"normal client: {len(latencies)} requests, {failures} failed; "
          f"median {percentile(latencies, 0.5):.1f} ms, 99th percentile {percentile(latencies, 0.99):.1f} ms, "
          f"worst {max(latencies):.1f} ms")
    print(f"server peak memory: {peak:.0f} MB")


async def deep_bodies(server):
    body = b"[" * (4 * 1024 * 1024)

    async def one():
        reader, writer = await asyncio.open_connection("127.0.0.1", API_PORT)
        writer.write(post_head("/v1/chat/completions", API_PORT, len(body)) + body)
        await writer.drain()
        status = await asyncio.wait_for(reader.readline(), 60)
        writer.close()
        return status.decode().strip()

    statuses = await asyncio.gather(*(one() for _ in range(4)))
    await asyncio.sleep(0.5)
    rss, peak = server.memory()
    print(f"four 4 MB chat bodies of '[' at once: answered {statuses[0]!r}; "
          f"peak memory {peak:.0f} MB, resident after {rss:.0f} MB")


async def greedy_models(server):
    body = chat_body(stream=True, model="m" * (2 * 1024 * 1024))
    writers = []
    for _ in range(200):
        _, writer = await asyncio.open_connection("127.0.0.1", API_PORT)
        writer.write(post_head("/v1/chat/completions", API_PORT, len(body)) + body)
        writers.append(writer)
    await asyncio.gather(*(w.drain() for w in writers))
    # Until all 200 are answered (each answer is logged), within 45 s.
    for _ in range(45):
        await asyncio.sleep(1)
        if server.logged("POST /v1/chat/completions") >= 200:
            break
    await asyncio.sleep(1)
    rss, peak = server.memory()
    for writer in writers:
        writer.transport.abort()
    print(f"200 non-reading clients streaming with a 2 MB model: peak memory {peak:.0f} MB, "
          f"resident while they wait {rss:.0f} MB")


def server_socket_memory():
    """Bytes queued for receiving and for sending in the server's connected sockets, and their count."""
    out = subprocess.run(["ss", "-tmnH", "state", "established", f"( sport = :{WEB_PORT} or sport = :{API_PORT} )"],
                         capture_output=True, text=True, check=True).stdout
    received = queued = sockets = 0
    for line in out.splitlines():
        if "skmem:(" not in line:
            continue
        sockets += 1
        fields = {name: int(value) for name, value in re.findall(r"([a-z]+)(\d+)", line.split("skmem:(")[1])}
        received += fields.get("r", 0)
        queued += fields.get("w", 0)
    return received, queued, sockets


def tcp_memory_bytes():
    with open("/proc/net/sockstat") as sockstat:
        for line in sockstat:
            if line.startswith("TCP:"):
                words = line.split()
                return int(words[words.index("mem") + 1]) * os.sysconf("SC_PAGE_SIZE")
    return 0


async def non_reading(server, clients):
    before = tcp_memory_bytes()
    writers = []
    for _ in range(clients):
        _, writer = await asyncio.open_connection("127.0.0.1", WEB_PORT)
        writer.write(f"GET / HTTP/1.1\r\nHost: 127.0.0.1:{WEB_PORT}\r\n\r\n".encode() * PIPELINED)
        writers.append(writer)
    await asyncio.gather(*(w.drain() for w in writers))
    # Until what the server's sockets hold stops growing, within 60 s.
    last = None
    for _ in range(120):
        await asyncio.sleep(0.5)
        now = server_socket_memory()
        if now == last:
            break
        last = now
    received, queued, sockets = last
    rss, _ = server.memory()
    total = tcp_memory_bytes() - before
    for writer in writers:
        writer.transport.abort()
    mb = 1024 * 1024
    print(f"{clients} clients that never read, {PIPELINED} page requests each: the server's {sockets} sockets hold "
          f"{(received + queued) / mb:.1f} MB ({received / mb:.1f} MB received, {queued / mb:.1f} MB to send), "
          f"{(received + queued) / sockets / 1024:.0f} KB a connection; all TCP memory grew by {total / mb:.1f} MB "
          f"(the clients' side included); server resident {rss:.0f} MB")


LONG_QUESTION = "a" * 55000  # its answer repeats it: about 165 KB


def read_whole_answer(port, target, limit):
    """Sends one GET and reads until its chunked answer ends, the server closes or `limit` passes;
    gives the bytes read and whether the answer ended."""
    connection = socket.create_connection(("127.0.0.1", port), timeout=limit)
    connection.sendall(f"GET {target} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n\r\n".encode())
    got = b""
    try:
        while not got.endswith(b"\r\n0\r\n\r\n"):
            piece = connection.recv(65536)
            if not piece:
                break
            got += piece
    except OSError:
        pass
    connection.close()
    return len(got), got.endswith(b"\r\n0\r\n\r\n")


async def held_answers(server, clients):
    target = f"/api/query?q={LONG_QUESTION}"
    expected, whole = read_whole_answer(WEB_PORT, target, 60)  # alone, before the crowd
    one = f"GET {target} HTTP/1.1\r\nHost: 127.0.0.1:{WEB_PORT}\r\n\r\n".encode()
    loop = asyncio.get_running_loop()
    hostile = []
    for _ in range(clients):
        # Bare sockets that nothing reads (a stream reader would take the answers), with small
        # receive buffers, so that the server's side holds what the client does not take.
        connection = socket.socket()
        connection.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        connection.setblocking(False)
        await loop.sock_connect(connection, ("127.0.0.1", WEB_PORT))
        hostile.append(connection)
    # What the server does not read of the second request stays unsent.
    sends = asyncio.gather(*(loop.sock_sendall(c, one * 2) for c in hostile), return_exceptions=True)
    # Until what the server's sockets hold stops growing, within 60 s.
    last = None
    for _ in range(120):
        await asyncio.sleep(0.5)
        now = server_socket_memory()
        if now == last:
            break
        last = now
    rss, _ = server.memory()
    got, ended = await asyncio.get_running_loop().run_in_executor(None, read_whole_answer, WEB_PORT, target, 60)
    _, peak = server.memory()
    open_sockets = server_socket_memory()[2]
    sends.cancel()
    for connection in hostile:
        connection.close()
    print(f"one client alone gets {expected} bytes ({'whole' if whole else 'cut'})")
    print(f"{clients} clients that pipeline two {len(LONG_QUESTION)}-letter questions and never read: "
          f"{open_sockets} connections still open; server resident {rss:.0f} MB")
    print(f"a client that reads beside them gets {got} of {expected} bytes ({'whole' if ended else 'cut'}); "
          f"server peak memory {peak:.0f} MB")


BURST_QUESTION = "a" * 45000  # its answer repeats it: about 137 KB
BURST_TRIES = int(os.environ.get("BURST_TRIES", "5"))


def read_in_bursts(port, target, piece, pause, limit=120):
    """Reads one chunked answer `piece` bytes at a time with `pause` seconds between reads, through a
    receive buffer of `piece` bytes; gives the bytes read and whether the answer ended."""
    connection = socket.socket()
    # A receive buffer of one read: what it takes beyond, the server sees it take.
    connection.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, piece)
    connection.settimeout(30)
    connection.connect(("127.0.0.1", port))
    connection.sendall(f"GET {target} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n\r\n".encode())
    got = b""
    deadline = time.monotonic() + limit
    try:
        while not got.endswith(b"\r\n0\r\n\r\n") and time.monotonic() < deadline:
            part = connection.recv(piece)
            if not part:
                break
            got += part
            time.sleep(pause)
    except OSError:
        pass
    connection.close()
    return len(got), got.endswith(b"\r\n0\r\n\r\n")


async def burst_readers_beside(server, what, readers=((16384, 0.7), (8192, 1.5))):
    target = f"/api/query?q={BURST_QUESTION}"
    loop = asyncio.get_running_loop()
    for piece, pause in readers:
        whole, sizes, seconds = 0, [], []
        for _ in range(BURST_TRIES):
            started = time.monotonic()
            got, ended = await loop.run_in_executor(None, read_in_bursts, WEB_PORT, target, piece, pause)
            whole += ended
            sizes.append(got)
            seconds.append(round(time.monotonic() - started, 1))
        _, peak = server.memory()
        print(f"beside {what}: a client reading {piece // 1024} KB every {pause} s got its answer whole in "
              f"{whole} of {BURST_TRIES} tries (bytes {sizes}, seconds {seconds}); server peak memory {peak:.0f} MB")


async def open_bare(port, count, loop, receive_buffer=0):
    connections = []
    for _ in range(count):
        connection = socket.socket()
        if receive_buffer:
            connection.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
        connection.setblocking(False)
        await loop.sock_connect(connection, ("127.0.0.1", port))
        connections.append(connection)
    return connections


def server_peer_ports(port):
    """The client ports of the connections that the server on `port` holds open."""
    out = subprocess.run(["ss", "-tnH", "state", "established", f"( sport = :{port} )"],
                         capture_output=True, text=True, check=True).stdout
    return {int(line.split()[-1].rsplit(":", 1)[1]) for line in out.splitlines() if line.strip()}


async def keep_non_readers(port, clients, request, stop, receive_buffer=4096):
    """Holds `clients` connections that each asked for `request` and never read: every 0.3 s, those
    that the server closed are replaced by new ones, until `stop` is set. The client cannot see the
    close itself, since the server's end of the answer waits behind bytes it never reads: a
    connection is closed once the server holds no socket for it."""
    loop = asyncio.get_running_loop()
    connections = await open_bare(port, clients, loop, receive_buffer)
    await asyncio.gather(*(loop.sock_sendall(c, request) for c in connections), return_exceptions=True)
    replaced = 0
    while not stop.is_set():
        held = server_peer_ports(port)
        for i, connection in enumerate(connections):
            if connection.getsockname()[1] not in held:
                connection.close()
                connections[i] = (await open_bare(port, 1, loop, receive_buffer))[0]
                await loop.sock_sendall(connections[i], request)
                replaced += 1
        await asyncio.sleep(0.3)
    for connection in connections:
        connection.close()
    return replaced


async def burst_reader(server, clients):
    one = f"GET /api/query?q={BURST_QUESTION} HTTP/1.1\r\nHost: 127.0.0.1:{WEB_PORT}\r\n\r\n".encode()
    stop = asyncio.Event()
    crowd = asyncio.create_task(keep_non_readers(WEB_PORT, clients, one, stop))
    await asyncio.sleep(5)  # the answers are written and back up
    # Together the answers hold more than the listener allows (64 MB): it sheds non-readers.
    await burst_readers_beside(server, f"{clients} clients that never read a 137 KB answer (those closed replaced)")
    stop.set()
    print(f"non-readers closed by the server and replaced: {await crowd}")
    # Once the server holds none of their connections (within 20 s), and a give-back later.
    for _ in range(40):
        if not server_peer_ports(WEB_PORT):
            break
        await asyncio.sleep(0.5)
    await asyncio.sleep(2)
    rss, peak = server.memory()
    print(f"server memory: peak {peak:.0f} MB, resident {rss:.0f} MB once the crowd is gone")


async def unfinished_heads(server, clients):
    loop = asyncio.get_running_loop()
    idle = await open_bare(WEB_PORT, clients, loop)
    head = f"GET /api/modules HTTP/1.1\r\nHost: 127.0.0.1:{WEB_PORT}\r\nX-Wait: ".encode() + b"w" * 60000
    await asyncio.gather(*(loop.sock_sendall(c, head) for c in idle), return_exceptions=True)
    await burst_readers_beside(server, f"{clients} unfinished 60 KB heads")
    for connection in idle:
        connection.close()


async def many_fields(server, clients):
    loop = asyncio.get_running_loop()
    rss_before, _ = server.memory()
    head_of = lambda port: (f"GET /api/modules HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n".encode() +
                            b"a:\r\n" * 16300 + b"\r\n")
    attackers = []
    for port in (WEB_PORT, API_PORT):
        attackers += [(c, head_of(port)) for c in await open_bare(port, clients, loop)]
    await asyncio.gather(*(loop.sock_sendall(c, head) for c, head in attackers), return_exceptions=True)
    statuses = {}
    for connection, _ in attackers:
        connection.settimeout(20)
        try:
            first = connection.recv(64)
            status = first.split(b" ")[1].decode() if first else "closed"
        except OSError:
            status = "no answer"
        statuses[status] = statuses.get(status, 0) + 1
    rss_during, _ = server.memory()
    for connection, _ in attackers:
        connection.close()
    await asyncio.sleep(10)
    rss_after, peak = server.memory()
    print(f"{clients} heads of 16,300 fields on each port, answered {statuses}: server resident {rss_before:.0f} MB "
          f"before, {rss_during:.0f} MB once all were answered, peak {peak:.0f} MB, {rss_after:.0f} MB 10 s after")


CHUNKED_CHAT_HEAD = (f"POST /v1/chat/completions HTTP/1.1\r\nHost: 127.0.0.1:{API_PORT}\r\n"
                     "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n").encode()


async def chunked_tail_once(server, name, opening, filler, limit_bytes):
    """Sends `opening`, then `filler` again and again (at most `limit_bytes`, 10 s) until the server
    stops taking it; prints what the server answered and its memory."""
    rss_before, _ = server.memory()
    loop = asyncio.get_running_loop()
    connection = (await open_bare(API_PORT, 1, loop))[0]
    sent, deadline = 0, time.monotonic() + 10
    try:
        await loop.sock_sendall(connection, opening)
        while sent < limit_bytes and time.monotonic() < deadline:
            await asyncio.wait_for(loop.sock_sendall(connection, filler), max(0.1, deadline - time.monotonic()))
            sent += len(filler)
    except (OSError, asyncio.TimeoutError):
        pass
    rss_during, peak = server.memory()
    connection.setblocking(True)
    connection.settimeout(10)
    try:
        first = connection.recv(200)
        answer = first.split(b"\r\n")[0].decode() if first else "closed"
    except OSError as error:
        answer = f"no answer ({error})"
    connection.close()
    await asyncio.sleep(2)
    rss_after, peak = server.memory()
    print(f"{name}: {sent / 1e6:.1f} MB sent before the server stopped taking it; answered {answer!r}; server "
          f"resident {rss_before:.0f} MB before, {rss_during:.0f} MB then, peak {peak:.0f} MB, {rss_after:.0f} MB after")


async def chunked_extension(server):
    await chunked_tail_once(server, "an endless chunk extension", CHUNKED_CHAT_HEAD + b"5;", b"e" * 65536, 2_000_000_000)


async def chunked_trailer(server):
    await chunked_tail_once(server, "a 200 MB trailer", CHUNKED_CHAT_HEAD + b"5\r\nhello\r\n0\r\n",
                            b"a: b\r\n" * 10923, 200_000_000)


async def waiting_bodies(server, clients):
    loop = asyncio.get_running_loop()
    waiting = await open_bare(WEB_PORT, clients, loop)
    head = post_head("/v1/chat/completions", WEB_PORT, 4 << 20, "X-Pad: " + "p" * 60000 + "\r\n")
    await asyncio.gather(*(loop.sock_sendall(c, head) for c in waiting), return_exceptions=True)
    await burst_readers_beside(server, f"{clients} 60 KB chat heads waiting for a 4 MB body")
    for connection in waiting:
        connection.close()


def thread_cpu_seconds(pid):
    """CPU seconds of each thread of `pid`, by thread id."""
    ticks = os.sysconf("SC_CLK_TCK")
    times = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            times[tid] = (int(fields[11]) + int(fields[12])) / ticks
        except OSError:
            pass
    return times


def question_time(port):
    started = time.monotonic()
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    connection.request("GET", "/api/query?q=What+is+ginger%3F", headers={"Host": f"127.0.0.1:{port}"})
    connection.getresponse().read()
    connection.close()
    return (time.monotonic() - started) * 1000


async def wide_non_readers(server, clients):
    one = f"GET /api/query?q={BURST_QUESTION} HTTP/1.1\r\nHost: 127.0.0.1:{WEB_PORT}\r\n\r\n".encode()
    stop = asyncio.Event()
    crowd = asyncio.create_task(keep_non_readers(WEB_PORT, clients, one, stop, 32768))
    await asyncio.sleep(5)
    loop = asyncio.get_running_loop()
    before, started = thread_cpu_seconds(server.process.pid), time.monotonic()
    times = [await loop.run_in_executor(None, question_time, WEB_PORT) for _ in range(5)]
    await asyncio.sleep(3)
    after, elapsed = thread_cpu_seconds(server.process.pid), time.monotonic() - started
    busiest = max((after[t] - before.get(t, 0.0) for t in after), default=0.0)
    print(f"beside {clients} non-readers with 32 KB buffers: the busiest server thread used {busiest / elapsed:.0%} "
          f"of a core; an ordinary question took {', '.join(f'{t:.0f}' for t in times)} ms")
    await burst_readers_beside(server, f"{clients} non-readers with 32 KB buffers", ((4096, 0.7), (8192, 0.7)))
    stop.set()
    print(f"non-readers closed by the server and replaced: {await crowd}")


def full_console(program):
    """Time from the start to the first answer, with output and errors on one full pipe."""
    folder = tempfile.mkdtemp(prefix="tolvaran-console-")
    shutil.copy(program, os.path.join(folder, "tolvaran"))
    source = os.path.dirname(os.path.abspath(program))
    for name in os.listdir(source):
        if name.endswith(".qem"):
            os.symlink(os.path.join(source, name), os.path.join(folder, name))
    read_end, write_end = os.pipe()
    os.set_blocking(write_end, False)
    try:
        while True:
            os.write(write_end, b"f" * 4096)
    except BlockingIOError:
        pass
    os.set_blocking(write_end, True)
    started = time.monotonic()
    process = subprocess.Popen([os.path.join(folder, "tolvaran"), "--no-open", "--accept-terms", "--no-update-check",
                                "--port", str(WEB_PORT), "--api-port", str(API_PORT)],
                               cwd=folder, stdout=write_end, stderr=write_end, stdin=subprocess.DEVNULL,
                               env=dict(os.environ, TOLVARAN_NO_HANDOFF="1"))
    os.close(write_end)
    answered = None
    while time.monotonic() - started < 30 and answered is None:
        try:
            connection = http.client.HTTPConnection("127.0.0.1", WEB_PORT, timeout=5)
            connection.request("GET", "/api/modules", headers={"Host": f"127.0.0.1:{WEB_PORT}"})
            connection.getresponse().read()
            answered = time.monotonic() - started
        except OSError:
            time.sleep(0.05)
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
    os.close(read_end)
    shutil.rmtree(folder, ignore_errors=True)
    print("output and errors on one full pipe: " +
          (f"first answer {answered * 1000:.0f} ms after the start" if answered else "no answer within 30 s"))


SLOW_LINE_EVERY = 5.0  # seconds between two header lines of a slow head


async def slow_head(port, deadline, counts):
    """Sends a head one header line every SLOW_LINE_EVERY seconds, never ending it; when the server
    closes, starts again, until the deadline."""
    while time.monotonic() < deadline:
        writer = None
        try:
            reader, writer = await asyncio.open_connection("127.0.0.1", port)
            counts["open"] += 1
            counts["most open"] = max(counts["most open"], counts["open"])
            writer.write(f"GET /api/modules HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n".encode())
            while time.monotonic() < deadline:
                try:
                    left = max(0.1, min(SLOW_LINE_EVERY, deadline - time.monotonic()))
                    if await asyncio.wait_for(reader.read(4096), left) == b"":
                        counts["closed by the server"] += 1
                        break
                except asyncio.TimeoutError:
                    writer.write(b"X-Slow: 1\r\n")
                    await writer.drain()
        except OSError:
            counts["closed by the server"] += 1
            await asyncio.sleep(0.5)
        finally:
            if writer is not None:
                counts["open"] -= 1
                writer.close()


async def slowloris(server, clients, seconds=40):
    """`clients` connections to the web port that each send a head one line at a time and never end
    it, opened again whenever the server closes them, beside a normal client on both ports."""
    deadline = time.monotonic() + seconds
    counts = {"open": 0, "most open": 0, "closed by the server": 0}
    tasks = [asyncio.create_task(slow_head(WEB_PORT, deadline, counts)) for _ in range(clients)]
    await asyncio.sleep(1)
    held_at_start = len(server_peer_ports(WEB_PORT))
    results = multiprocessing.Queue()
    client = multiprocessing.Process(target=normal_client, args=(max(1, seconds - 3), results))
    client.start()
    rss_peak, threads = 0.0, set()
    while client.is_alive():
        await asyncio.sleep(0.5)
        rss_peak = max(rss_peak, server.memory()[0])
        threads.add(server.threads())
    latencies, failures = results.get()
    await asyncio.gather(*tasks)
    print(f"{clients} slow heads (a line every {SLOW_LINE_EVERY:.0f} s) for {seconds} s: {held_at_start} held open at "
          f"once, {counts['closed by the server']} closed by the server (head time-out) and opened again")
    print(f"normal client beside them: {len(latencies)} requests, {failures} failed; "
          f"median {percentile(latencies, 0.5):.1f} ms, 99th percentile {percentile(latencies, 0.99):.1f} ms, "
          f"worst {max(latencies):.1f} ms; server resident at most {rss_peak:.0f} MB, threads {sorted(threads)}")


FLOOD_CLIENTS = 20
FLOOD_QUESTIONS = ["What is ginger?", "What does vitamin C do?", "What is in garlic?", "Tell me about iron",
                   "What interacts with turmeric?", "What is zinc good for?", "What is basil?", "What is magnesium?"]


def flood_client(index, seconds, results):
    """Asks one question after another for `seconds`, alternately on the page's port and the chat API."""
    from urllib.parse import quote_plus
    done = failures = 0
    web = http.client.HTTPConnection("127.0.0.1", WEB_PORT, timeout=30)
    api = http.client.HTTPConnection("127.0.0.1", API_PORT, timeout=30)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        question = FLOOD_QUESTIONS[(index + done) % len(FLOOD_QUESTIONS)]
        try:
            if done % 2:
                web.request("GET", "/api/query?q=" + quote_plus(question))
                response = web.getresponse()
            else:
                api.request("POST", "/v1/chat/completions", chat_body(content=question),
                            {"Content-Type": "application/json"})
                response = api.getresponse()
            response.read()
            failures += response.status != 200
        except (OSError, http.client.HTTPException):
            failures += 1
            web.close()
            api.close()
        done += 1
    results.put((done, failures))


class ModulePublisher:
    """A module catalogue on loopback that lists a new version of one module each time it is asked
    to: the demo module under a slug of its own, built and signed with the development key."""

    SLUG = "churn-herbs"

    def __init__(self, qem_build, description, signing_key):
        import http.server
        import threading
        self.qem_build, self.signing_key = qem_build, signing_key
        with open(description) as source:
            self.description = json.load(source)
        self.folder = tempfile.mkdtemp(prefix="tolvaran-publisher-")
        self.version = 0
        self.manifest = {"modules": []}
        publisher = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                if self.path == "/manifest.json":
                    body = json.dumps(publisher.manifest).encode()
                else:
                    try:
                        with open(os.path.join(publisher.folder, os.path.basename(self.path)), "rb") as file:
                            body = file.read()
                    except OSError:
                        self.send_error(404)
                        return
                self.send_response(200)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}"

    def publish_next(self):
        """Builds the next version and lists it; gives its file name."""
        self.version += 1
        version = f"1.0.{self.version}"
        description = json.loads(json.dumps(self.description))
        description["metadata"].update({"module_slug": self.SLUG, "module_name": "Churn Herbs", "version": version})
        description["header"]["version"] = version
        source = os.path.join(self.folder, "description.json")
        with open(source, "w") as out:
            json.dump(description, out)
        name = f"{self.SLUG}-{version}.qem"
        subprocess.run([self.qem_build, source, os.path.join(self.folder, name), "--sign", self.signing_key],
                       check=True, capture_output=True)
        size = os.path.getsize(os.path.join(self.folder, name))
        self.manifest = {"modules": [{"slug": self.SLUG, "name": "Churn Herbs", "version": version,
                                      "url": f"{self.url}/{name}", "size_bytes": size}]}
        return name

    def stop(self):
        self.httpd.shutdown()
        shutil.rmtree(self.folder, ignore_errors=True)


def page_call(method, path, body=None):
    """One request to the web port as the page itself sends it."""
    connection = http.client.HTTPConnection("127.0.0.1", WEB_PORT, timeout=30)
    headers = {"Origin": f"http://127.0.0.1:{WEB_PORT}", "Content-Type": "application/json"}
    connection.request(method, path, json.dumps(body).encode() if body is not None else None, headers)
    response = connection.getresponse()
    answer = json.loads(response.read() or b"null")
    connection.close()
    return response.status, answer


def churn_once(server, publisher, previous):
    """Publishes the next version, has the server check and install it, then removes the version it
    replaced from the server's folder; gives the new file name, or None when the install failed."""
    name = publisher.publish_next()
    _, before = page_call("GET", "/api/updates")
    page_call("POST", "/api/updates/check", {})
    for _ in range(200):
        _, state = page_call("GET", "/api/updates")
        if not state.get("checking") and state.get("checked_at") != before.get("checked_at"):
            break
        time.sleep(0.05)
    status, _ = page_call("POST", "/api/modules/download", {"slug": publisher.SLUG})
    if status != 200:
        return None
    for _ in range(400):
        _, state = page_call("GET", "/api/updates")
        entry = next((d for d in state.get("downloads", []) if d.get("slug") == publisher.SLUG), {})
        if entry.get("status") in ("done", "failed"):
            break
        time.sleep(0.05)
    if entry.get("status") != "done":
        return None
    if previous:
        os.remove(os.path.join(server.folder, previous))
    return name


def flood_churn(program, seconds):
    here = os.path.dirname(os.path.abspath(__file__))
    source = os.path.normpath(os.path.join(here, "..", ".."))
    qem_build = os.environ.get("QEM_BUILD", os.path.join(source, "build", "release", "tools", "qem-build"))
    publisher = ModulePublisher(qem_build, os.path.join(source, "tools", "demo", "herbs-and-nutrients.json"),
                                os.path.join(source, "tests", "fixtures", "development-signing-key.hex"))
    server = Server(program, manifest_url=f"{publisher.url}/manifest.json")
    try:
        time.sleep(1)
        results = multiprocessing.Queue()
        clients = [multiprocessing.Process(target=flood_client, args=(i, seconds, results))
                   for i in range(FLOOD_CLIENTS)]
        for client in clients:
            client.start()
        samples, installs, failed_installs, current = [], 0, 0, None
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            rss, _ = server.memory()
            samples.append((rss, server.threads()))
            installed = churn_once(server, publisher, current)
            if installed:
                installs, current = installs + 1, installed
            else:
                failed_installs += 1
            time.sleep(0.5)
        done = failures = 0
        for _ in clients:
            count, failed = results.get()
            done, failures = done + count, failures + failed
        for client in clients:
            client.join()
        rss, peak = server.memory()
        samples.append((rss, server.threads()))
        tenth = max(1, len(samples) // 10)
        first = samples[:tenth]
        last = samples[-tenth:]
        print(f"{FLOOD_CLIENTS} clients asking without pause for {seconds} s beside {installs} module installs "
              f"({failed_installs} failed): {done} requests, {failures} failed")
        print(f"server resident {min(r for r, _ in first):.0f}-{max(r for r, _ in first):.0f} MB in the first tenth, "
              f"{min(r for r, _ in last):.0f}-{max(r for r, _ in last):.0f} MB in the last, peak {peak:.0f} MB; "
              f"threads {sorted({t for _, t in first})} first, {sorted({t for _, t in last})} last")
    finally:
        server.stop()
        publisher.stop()


def run_against_fresh_server(program, attack, show_start_memory=False, settle_seconds=0.0):
    server = Server(program)
    try:
        time.sleep(settle_seconds)
        if show_start_memory:
            _, start_peak = server.memory()
            print(f"server memory at start: {start_peak:.0f} MB")
        asyncio.run(attack(server))
    finally:
        server.stop()


def main():
    modes = ("mixed", "memory", "non-reading", "held-answers", "burst-reader", "unfinished-heads", "many-fields",
             "slowloris", "flood-churn", "chunked-tail", "waiting-bodies", "wide-non-readers", "full-console")
    if len(sys.argv) < 3 or sys.argv[2] not in modes:
        raise SystemExit(__doc__)
    program, mode = sys.argv[1], sys.argv[2]
    # Thousands of connections: as many descriptors as the hard limit allows.
    _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    def count(default):
        return int(sys.argv[3]) if len(sys.argv) > 3 else default

    if mode == "non-reading":
        run_against_fresh_server(program, lambda server: non_reading(server, count(240)))
    elif mode == "held-answers":
        run_against_fresh_server(program, lambda server: held_answers(server, count(700)), show_start_memory=True)
    elif mode == "burst-reader":
        run_against_fresh_server(program, lambda server: burst_reader(server, count(1000)))
    elif mode == "unfinished-heads":
        run_against_fresh_server(program, lambda server: unfinished_heads(server, count(800)))
    elif mode == "many-fields":
        run_against_fresh_server(program, lambda server: many_fields(server, count(1000)), settle_seconds=1.0)
    elif mode == "slowloris":
        run_against_fresh_server(program, lambda server: slowloris(server, count(900)))
    elif mode == "chunked-tail":
        for attack in (chunked_extension, chunked_trailer):
            run_against_fresh_server(program, attack, settle_seconds=0.5)
    elif mode == "waiting-bodies":
        run_against_fresh_server(program, lambda server: waiting_bodies(server, count(350)))
    elif mode == "wide-non-readers":
        run_against_fresh_server(program, lambda server: wide_non_readers(server, count(1000)))
    elif mode == "full-console":
        full_console(program)
    elif mode == "flood-churn":
        flood_churn(program, count(60))
    elif mode == "mixed":
        run_against_fresh_server(program, lambda server: mixed(server, count(60)), show_start_memory=True)
    else:
        for attack in (deep_bodies, greedy_models):
            run_against_fresh_server(program, attack, settle_seconds=0.5)


if __name__ == "__main__":
    main()
