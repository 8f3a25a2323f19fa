"""Other proxies that chain a local port to an authenticating SOCKS5 upstream."""

import json
import os
import shutil
import subprocess

from benchkit import GATEWAY_HOST, free_port, free_port_range, wait_port

UPSTREAM = f"alice:pw@{GATEWAY_HOST}:7777"
NODE_DIR = os.path.join(os.path.dirname(__file__), "..", ".node")


class Peer:
    name = "?"
    proxy = None  # loadgen proxy spec
    proc = None
    # A reference path rather than a local proxy of the same kind: the engine
    # is measured against it but it is never the "best peer".
    reference = False

    def available(self):
        return True

    def pid(self):
        return self.proc.pid

    def stop(self, procs):
        if self.proc is not None:
            procs.stop(self.proc)
            self.proc = None


class EngineProxy(Peer):
    """An engine of some build, started afresh with one bound port."""

    def __init__(self, bench, name, bin_dir, scheme):
        self.bench, self.name, self.bin_dir, self.scheme = bench, name, bin_dir, scheme

    def available(self):
        return os.path.exists(os.path.join(self.bin_dir, "engine_runner"))

    def start(self, procs):
        self.proc = self.bench.start_engine(self.bin_dir, log_name=self.name.replace(" ", "_"))
        port = free_port_range(1)
        self.bench.bind(port, "BENCH-1")
        self.proxy = f"{self.scheme}://127.0.0.1:{port}"


class Direct(Peer):
    """The client speaks SOCKS5 to the stand-in gateway itself: no local proxy."""
    name = "direct"
    reference = True

    def start(self, procs):
        self.proxy = f"socks5://{UPSTREAM}"

    def pid(self):
        return None


class HaproxyHop(Peer):
    """One more hop with no protocol work: haproxy in TCP mode between the client
    and the gateway, the client speaking SOCKS5 to the gateway through it. What
    any local proxy costs at least, since the engine too adds a hop (it also
    answers the client's handshake and makes its own with the gateway)."""
    name = "haproxy hop"
    reference = True

    def available(self):
        return shutil.which("haproxy") is not None

    def start(self, procs):
        port = free_port()
        config = os.path.join(procs.workdir, "haproxy.cfg")
        # No global maxconn: haproxy sizes it to the descriptor limit it inherits
        # (asking for more than the limit allows makes it refuse to start).
        with open(config, "w") as f:
            f.write("global\n    log stderr local0 emerg\n"
                    "defaults\n    mode tcp\n    timeout connect 10s\n    timeout client 600s\n"
                    "    timeout server 600s\n"
                    f"frontend hop\n    bind 127.0.0.1:{port}\n    default_backend gateway\n"
                    f"backend gateway\n    server gateway {GATEWAY_HOST}:7777\n")
        self.proc, _ = procs.start(["haproxy", "-db", "-f", config], "haproxy")
        if not wait_port("127.0.0.1", port):
            raise RuntimeError("haproxy did not start (see its log)")
        self.proxy = f"socks5://{UPSTREAM.rsplit('@', 1)[0]}@127.0.0.1:{port}"


class Privoxy(Peer):
    name = "privoxy"

    def available(self):
        return shutil.which("privoxy") is not None

    def start(self, procs):
        port = free_port()
        config = os.path.join(procs.workdir, "privoxy.conf")
        with open(config, "w") as f:
            f.write(f"listen-address 127.0.0.1:{port}\nforward-socks5 / {UPSTREAM} .\n"
                    "toggle 0\nmax-client-connections 12000\nsocket-timeout 600\nkeep-alive-timeout 0\n")
        self.proc, _ = procs.start(["privoxy", "--no-daemon", config], "privoxy")
        wait_port("127.0.0.1", port)
        self.proxy = f"http://127.0.0.1:{port}"


class Tinyproxy(Peer):
    name = "tinyproxy"

    def available(self):
        return shutil.which("tinyproxy") is not None

    def start(self, procs):
        port = free_port()
        config = os.path.join(procs.workdir, "tinyproxy.conf")
        with open(config, "w") as f:
            f.write(f"Port {port}\nListen 127.0.0.1\nTimeout 600\nMaxClients 12000\nAllow 127.0.0.1\n"
                    f"DisableViaHeader Yes\nLogLevel Critical\nupstream socks5 {UPSTREAM}\n")
        self.proc, _ = procs.start(["tinyproxy", "-d", "-c", config], "tinyproxy")
        wait_port("127.0.0.1", port)
        self.proxy = f"http://127.0.0.1:{port}"


class V2ray(Peer):
    name = "v2ray"

    def available(self):
        return shutil.which("v2ray") is not None

    def start(self, procs):
        port = free_port()
        config = os.path.join(procs.workdir, "v2ray.json")
        with open(config, "w") as f:
            json.dump({"log": {"loglevel": "none"},
                       "inbounds": [{"listen": "127.0.0.1", "port": port, "protocol": "socks",
                                     "settings": {"auth": "noauth", "udp": False}}],
                       "outbounds": [{"protocol": "socks", "settings": {"servers": [
                           {"address": GATEWAY_HOST, "port": 7777, "users": [{"user": "alice", "pass": "pw"}]}]}}]},
                      f)
        self.proc, _ = procs.start(["v2ray", "run", "-config", config], "v2ray")
        if not wait_port("127.0.0.1", port):
            self.proc, _ = procs.start(["v2ray", "-config", config], "v2ray-legacy")
            wait_port("127.0.0.1", port)
        self.proxy = f"socks5://127.0.0.1:{port}"


class ProxyChain(Peer):
    """The npm package proxy-chain, installed into bench/.node on first use."""
    name = "proxy-chain"

    def available(self):
        if shutil.which("node") is None or shutil.which("npm") is None:
            return False
        if not os.path.isdir(os.path.join(NODE_DIR, "node_modules", "proxy-chain")):
            result = subprocess.run(["npm", "install", "--prefix", NODE_DIR, "--no-audit", "--no-fund",
                                     "proxy-chain@2"], capture_output=True, timeout=300)
            if result.returncode != 0:
                return False
        return True

    def start(self, procs):
        port = free_port()
        script = os.path.join(procs.workdir, "proxy_chain.js")
        with open(script, "w") as f:
            f.write("const ProxyChain = require('proxy-chain');\n"
                    f"const server = new ProxyChain.Server({{port: {port}, host: '127.0.0.1', verbose: false,\n"
                    f"  prepareRequestFunction: () => ({{upstreamProxyUrl: 'socks5://{UPSTREAM}'}})}});\n"
                    "server.listen(() => {});\n")
        env = dict(os.environ, NODE_PATH=os.path.join(NODE_DIR, "node_modules"))
        self.proc, _ = procs.start(["node", script], "proxy-chain", env=env)
        wait_port("127.0.0.1", port)
        self.proxy = f"http://127.0.0.1:{port}"


ALL = [Direct, HaproxyHop, Privoxy, Tinyproxy, V2ray, ProxyChain]
