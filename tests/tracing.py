"""What the tests that run a program under strace share."""

import os
import signal
import subprocess
import threading
import time

# What strace writes where its injection of SIGSTOP has stopped the program.
STOPPED = b"--- stopped by SIGSTOP ---"


def traced_environment():
    """The environment for a program under strace: LeakSanitizer, in a sanitizer build,
    cannot work under ptrace, and would end every run with a fatal error of its own."""
    environment = dict(os.environ)
    options = environment.get("ASAN_OPTIONS", "")
    environment["ASAN_OPTIONS"] = (options + ":" if options else "") + "detect_leaks=0"
    return environment


def why_strace_cannot_trace():
    """None where strace traces here, else why not: the tests are then skipped."""
    try:
        subprocess.run(["strace", "-o", "/dev/null", "true"], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except (OSError, subprocess.CalledProcessError) as error:
        return f"strace cannot trace here ({error})"
    return None


def writes_of(pid):
    """How many write calls the process has made, or None once it is gone."""
    try:
        with open(f"/proc/{pid}/io", encoding="ascii") as f:
            return dict(line.split(": ") for line in f.read().splitlines())["syscw"]
    except OSError:
        return None


def while_stopped(tracer, log, action):
    """Waits until strace's log says that the program stopped, calls action, and lets the
    program go on: true, or false where it never stopped. An action that opens or cuts a
    file the program holds a lease on waits until the program gives the lease up, which a
    stopped program cannot: such an action is let finish once the program goes on."""
    deadline = time.monotonic() + 30
    while tracer.poll() is None and time.monotonic() < deadline:
        with open(log, "rb") as f:
            text = f.read()
        if STOPPED in text:
            pid = int(text.split(STOPPED)[0].rsplit(b"\n", 1)[-1].split()[0])
            acting = threading.Thread(target=action)
            acting.start()
            acting.join(timeout=0.2)
            # Sent until the program goes on: a SIGCONT that comes before the stop has taken
            # hold is lost.
            stopped_at = writes_of(pid)
            try:
                while tracer.poll() is None and writes_of(pid) == stopped_at:
                    os.kill(pid, signal.SIGCONT)
                    time.sleep(0.01)
            except ProcessLookupError:
                pass  # it went on, and has ended
            acting.join()
            return True
        time.sleep(0.001)
    return False
