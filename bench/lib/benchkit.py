"""Shared pieces of the benchmark scripts: processes, the stand-in, the engine, peers."""

import base64
import hashlib
import http.client
import json
import os
import random
import resource
import shutil
import signal
import socket
import string
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BIN = os.path.join(ROOT, "build", "bin")
CIPHER_KEY = b"kivproxy.shop"
# The stand-in's default gateway listens on port 7777 here; another address
# lets a second benchmark run beside the first.
GATEWAY_HOST = os.environ.get("KIV_BENCH_GATEWAY_HOST", "127.0.0.77")
# The IP-information host that a binding's charge asks the gateway for; the
# stand-in answers it itself. Given to the engine and the stand-in alike.
IPINFO_HOST = "ipinfo.bench.example"


def raise_descriptor_limit(limit=1_048_576):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    target = min(limit, hard) if hard != resource.RLIM_INFINITY else limit
    try:
        resource.setrlimit(resource.RLIMIT_NOFILE, (target, target))
    except (ValueError, OSError):
        try:
            resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
        except (ValueError, OSError):
            pass
    return resource.getrlimit(resource.RLIMIT_NOFILE)[0]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def free_port_range(count):
    for _ in range(200):
        first = random.randint(20000, 32000 - count)
        ok = True
        for p in range(first, first + count):
            with socket.socket() as s:
                # As the engine's listeners do: ports held only by closed
                # connections in TIME_WAIT count as free.
                s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
                try:
                    s.bind(("0.0.0.0", p))
                except OSError:
                    ok = False
                    break
        if ok:
            return first
    raise RuntimeError("no free port range")


def wait_port(host, port, timeout=10):
    deadline = time.time() + timeout
    while time.time() < deadline:
        try:
            with socket.create_connection((host, port), timeout=0.5):
                return True
        except OSError:
            time.sleep(0.05)
    return False


class Processes:
    """Starts programs and stops all of them at the end."""

    def __init__(self):
        self.children = []
        self.workdir = tempfile.mkdtemp(prefix="kiv-bench-")
        # Put before every program started while it is set (a profiler that
        # runs the program, e.g. valgrind).
        self.prefix = []

    def start(self, argv, name, read_first_line=False, env=None, stdin=None):
        log = open(os.path.join(self.workdir, name + ".log"), "wb")
        proc = subprocess.Popen(self.prefix + list(argv), stdout=subprocess.PIPE if read_first_line else log, stderr=log,
                                stdin=stdin if stdin is not None else subprocess.DEVNULL,
                                env=env, cwd=self.workdir)
        self.children.append(proc)
        first = proc.stdout.readline().decode() if read_first_line else None
        return proc, first

    def stop(self, proc):
        """Stops one program started here (the others go on)."""
        if proc.poll() is None:
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()

    def stop_all(self):
        for proc in reversed(self.children):
            if proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
        for proc in self.children:
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                proc.kill()
        if not os.environ.get("KIV_BENCH_KEEP_LOGS"):
            shutil.rmtree(self.workdir, ignore_errors=True)


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def tree_rss_kib(pid):
    """Resident memory of a process and its children (node, privoxy threads are in-process)."""
    total = rss_kib(pid)
    try:
        for child in open(f"/proc/{pid}/task/{pid}/children").read().split():
            total += tree_rss_kib(int(child))
    except OSError:
        pass
    return total


def cpu_seconds(pid):
    """User and system CPU time a process has used so far."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def open_descriptors(pid):
    try:
        return len(os.listdir(f"/proc/{pid}/fd"))
    except OSError:
        return -1


def tk_encode(plain: bytes) -> str:
    """The shared message cipher, for forms the engine deciphers."""
    slot = str(int(time.time() * 1000) + 120000).encode()
    rnd = "".join(random.choice(string.ascii_letters + string.digits) for _ in range(13)).encode()
    key = hashlib.md5(slot + rnd + CIPHER_KEY).hexdigest().encode()
    inner = base64.b64encode(plain)
    xor = lambda a, b: bytes(a[i] ^ b[i % len(b)] for i in range(len(a)))
    return base64.b64encode(xor(inner, key) + xor(slot, rnd) + xor(rnd, CIPHER_KEY)).decode()


def tk_decode(message: str) -> str:
    """Deciphers an answer of the shared message cipher; "" when it is not one."""
    try:
        raw = base64.b64decode(message)
        xor = lambda a, b: bytes(a[i] ^ b[i % len(b)] for i in range(len(a)))
        rnd = xor(raw[-13:], CIPHER_KEY)
        slot = xor(raw[-26:-13], rnd)
        key = hashlib.md5(slot + rnd + CIPHER_KEY).hexdigest().encode()
        return base64.b64decode(xor(raw[:-26], key)).decode()
    except Exception:  # noqa: BLE001 - not a message of the cipher
        return ""


def post_form(port, path, fields, host="127.0.0.1", timeout=30):
    body = urllib.parse.urlencode(fields).encode()
    request = urllib.request.Request(f"http://{host}:{port}{path}", data=body, method="POST")
    request.add_header("Content-Type", "application/x-www-form-urlencoded")
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    with opener.open(request, timeout=timeout) as answer:
        return answer.read().decode()


class ControlClient:
    """One kept-alive connection to the control API, as the user interface keeps one,
    so that timing many calls measures the engine rather than connection set-up."""

    def __init__(self, port, host="127.0.0.1", timeout=30):
        self.connection = http.client.HTTPConnection(host, port, timeout=timeout)

    def post_form(self, path, fields):
        return self.post_encoded(path, urllib.parse.urlencode(fields))

    def post_encoded(self, path, body):
        """Posts a form body that is already URL-encoded."""
        self.connection.request("POST", path, body=body,
                                headers={"Content-Type": "application/x-www-form-urlencoded"})
        return self.connection.getresponse().read().decode()

    def close(self):
        self.connection.close()


def binding_form(port, serial, server="gw-1", region="", check_type=0):
    return {"user_session": tk_encode(b"alice"), "area": "US-dallas-TX", "sn": tk_encode(serial.encode()),
            "server": tk_encode(server.encode()), "client_ip": "10.1.2.3", "port": str(port),
            "session_id": hashlib.md5((serial + "bench").encode()).hexdigest(), "region": region,
            "check_type": str(check_type), "operator": "", "pool_tag": "0"}


# The regional gateways a spread rig adds to the default one: per continent a
# per-IP gateway and, on the port above it, a traffic gateway (as the engine
# expects of the gateway list).
REGIONAL_GATEWAYS = [("DE", "127.0.2.1", 7100), ("US", "127.0.2.2", 7100), ("SG", "127.0.2.3", 7100)]


class Bench:
    """The stand-in, the target server and the engine, started for one benchmark run.

    With `spread`, the target listens on several loopback addresses and the
    stand-in serves regional gateways on addresses of their own, so that a
    heavy load's connects from loopback do not run out of local ports towards
    one address (28,232 ephemeral ports, 60 s in TIME_WAIT each)."""

    def __init__(self, relay_buffer_kib=256, spread=False):
        os.environ["KIV_IPINFO_HOST"] = IPINFO_HOST
        self.procs = Processes()
        self.limit = raise_descriptor_limit()
        listen = ",".join(f"127.0.1.{i}:0" for i in range(1, 9)) if spread else "127.0.0.1:0"
        target, line = self.procs.start([os.path.join(BIN, "relay_loadgen"), "serve", "--listen", listen],
                                        "target", read_first_line=True)
        ready = json.loads(line)
        # (A target server of an older build names its one port only.)
        self.targets = ready.get("targets") or [f"127.0.0.1:{ready['port']}"]
        self.target = self.targets[0]
        gateways = ["--gateway", f"{GATEWAY_HOST}:7777"]
        if spread:
            for i, (continent, host, port) in enumerate(REGIONAL_GATEWAYS, start=1):
                gateways += ["--gateway", f"{host}:{port}", "--gateway", f"{host}:{port + 1}",
                             "--gateway-entry", f"{i},{host},{port},{continent}"]
        standin, line = self.procs.start(
            [os.path.join(BIN, "standin"), *gateways, "--account", "alice:pw",
             "--account-api", "127.0.0.1:0", "--line-api", "127.0.0.1:0",
             "--relay-buffer-kib", str(relay_buffer_kib)], "standin", read_first_line=True)
        ready = json.loads(line)
        self.standin = standin
        self.account_api = ready["account_api"]["url"]
        self.line_api = ready["line_api"]["url"]
        self.engine = None
        self.api_port = None

    def start_engine(self, bin_dir=BIN, log_name="engine"):
        """Starts an engine (by default this tree's build) and makes it the bench's
        engine; its standard error, where the routes log, goes to `log_path(log_name)`."""
        self.api_port = free_port()
        self.engine, _ = self.procs.start(
            [os.path.join(bin_dir, "engine_runner"), "--user", "alice", "--password", "pw", "--uuid", "bench",
             "--start-port", "50000", "--port-num", "10", "--inner-ip", "127.0.0.1", "--udp-port", "0",
             "--api-port", str(self.api_port), "--ip-balance", "100000", "--effective-time", "3600",
             "--account-api", self.account_api, "--line-api", self.line_api, "--gateway-host", GATEWAY_HOST],
            log_name, stdin=subprocess.PIPE)
        if not wait_port("127.0.0.1", self.api_port):
            raise RuntimeError("the engine did not start")
        return self.engine

    def log_path(self, name):
        return os.path.join(self.procs.workdir, name + ".log")

    def bind(self, port, serial, region="", check_type=0):
        """Binds a line to the port; raises when the port does not start listening."""
        answer = post_form(self.api_port, "/api/set_port_session", binding_form(port, serial, region=region,
                                                                               check_type=check_type))
        if not wait_port("127.0.0.1", port, timeout=5):
            raise RuntimeError(f"binding port {port} failed: {answer}")
        return answer

    def wait_for_gateway_list(self, timeout=15):
        """Waits until the engine has fetched the stand-in's gateway list: a port bound
        with a region is then carried by that region's gateway."""
        port = free_port_range(1)
        deadline = time.time() + timeout
        while time.time() < deadline:
            answer = post_form(self.api_port, "/api/set_port_session", binding_form(port, "PROBE", region="DE"))
            post_form(self.api_port, "/api/free_port", {"port": str(port)})
            if REGIONAL_GATEWAYS[0][1] in tk_decode(answer):
                return
            time.sleep(0.5)
        raise RuntimeError("the engine did not fetch the gateway list")

    def stop(self):
        self.procs.stop_all()


def loadgen(*arguments, timeout=600):
    result = subprocess.run([os.path.join(BIN, "relay_loadgen"), *arguments], capture_output=True, text=True,
                            timeout=timeout)
    try:
        return json.loads(result.stdout.strip().splitlines()[-1])
    except (IndexError, json.JSONDecodeError):
        return {"error": (result.stderr or result.stdout).strip()[:200]}
