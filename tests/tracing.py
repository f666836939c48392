"""What the tests that run a program under strace share: running it with a stop in the
middle, reading what the trace, the system's table of locks and the process tell, and telling
how each run went (as the tests of a run not traced tell it too). The standard library only."""

import fcntl
import os
import signal
import subprocess
import threading
import time
from dataclasses import dataclass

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


def proc_locks():
    """The locks of /proc/locks, each once, without the number it is shown under. The system
    makes the file a page at a time, each read picking up where the last left off in lists
    that other processes' locks change meanwhile (tests side by side), so a lock can show
    twice; one process's lease on one file is one lock."""
    with open("/proc/locks", encoding="ascii") as f:
        return list(dict.fromkeys(" ".join(line.split()[1:]) for line in f))


def lease_breaking(pid):
    """Whether a lease of process pid is being broken: an open for writing or a cut of its
    file then waits until the process gives the lease up."""
    # "LEASE BREAKING UNLCK 1234 fe:00:5678 0 EOF"
    return any(line.split()[0:2] == ["LEASE", "BREAKING"] and line.split()[3:4] == [str(pid)]
               for line in proc_locks())


def while_stopped(tracer, log, action):
    """Waits until strace's log says that the program stopped, calls action with the
    program's pid, and lets the program go on: true, or false where it never stopped. An
    action that opens or cuts a file the program holds a lease on waits until the program
    gives the lease up, which a stopped program cannot: the program goes on once the action
    has ended or its lease is being broken, and such an action is let finish then. (Going on
    at a set time instead would, on a busy machine, let the run end before the action came.)"""
    deadline = time.monotonic() + 30
    while tracer.poll() is None and time.monotonic() < deadline:
        with open(log, "rb") as f:
            text = f.read()
        if STOPPED in text:
            pid = int(text.split(STOPPED)[0].rsplit(b"\n", 1)[-1].split()[0])
            acting = threading.Thread(target=action, args=(pid,))
            acting.start()
            acting_deadline = time.monotonic() + 30
            while acting.is_alive() and not lease_breaking(pid) \
                    and time.monotonic() < acting_deadline:
                acting.join(timeout=0.001)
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


@dataclass
class Traced:
    """A run under strace: its status, standard error, standard output and strace's log."""
    status: int
    error: bytes
    out: bytes
    log: bytes

    def write_sizes(self):
        """The sizes that the write calls gave in turn. A write that the run's end cut short
        shows "= ?": it wrote nothing known."""
        results = [line.rsplit(b"= ", 1)[1].split()[0] for line in self.log.splitlines()
                   if b" write(" in line and b"= " in line]
        return [int(r) for r in results if r.isdigit()]

    def lease_results(self):
        """What each call asking for a read lease gave: "0" where it was granted, else
        "-1 " and the error's name (fcntl traced)."""
        return [" ".join(line.rsplit(b"= ", 1)[1].decode().split()[:2])
                for line in self.log.splitlines() if b"F_SETLEASE, F_RDLCK" in line]


def run_traced(command, stdin, stdout_kind, directory, *, stop_at=None, action=None, user=None,
               preexec_fn=None):
    """Runs command under strace, its writes and fcntl calls traced, with standard input the
    descriptor stdin and standard output a new file ("file") or a pipe ("pipe"), in
    directory, which holds its files; where stop_at is given, stops it at that write call
    (counted from 1) and calls action with its pid there (while_stopped). user runs it as that
    user (strace -u), preexec_fn is called in the child before strace starts."""
    log = os.path.join(directory, "log")
    with open(log, "xb"):
        pass  # there to be read before strace first writes to it
    strace = ["strace", "-f", "-qq", "-o", log, "-e", "trace=write,fcntl"]
    if user is not None:
        strace += ["-u", user]
    if stop_at is not None:
        strace += ["-e", f"inject=write:signal=SIGSTOP:when={stop_at}"]
    out_path = os.path.join(directory, "out")
    stdout = open(out_path, "xb") if stdout_kind == "file" else subprocess.PIPE
    pieces = []
    error = b""
    with open(os.path.join(directory, "error"), "x+b") as error_file:
        try:
            with subprocess.Popen(strace + command, stdin=stdin, stdout=stdout,
                                  stderr=error_file, env=traced_environment(),
                                  start_new_session=True, preexec_fn=preexec_fn) as tracer:
                reader = None
                if stdout_kind == "pipe":
                    reader = threading.Thread(target=lambda: pieces.append(tracer.stdout.read()))
                    reader.start()
                try:
                    if stop_at is not None and not while_stopped(tracer, log, action):
                        error = b"(never stopped) "
                    tracer.wait(timeout=60)
                finally:
                    if tracer.poll() is None:
                        os.killpg(tracer.pid, signal.SIGKILL)  # strace and the program
                        error += b"(timed out) "
                    if reader is not None:
                        reader.join()
        finally:
            if stdout_kind == "file":
                stdout.close()
        error_file.seek(0)
        error += error_file.read()
    if stdout_kind == "file":
        with open(out_path, "rb") as f:
            out = f.read()
    else:
        out = b"".join(pieces)
    with open(log, "rb") as f:
        return Traced(tracer.returncode, error, out, f.read())


def lease_granted(traced):
    """What is wrong with a run (a Traced) whose one call for a read lease should be granted."""
    results = traced.lease_results()
    return [] if results == ["0"] else [f"the read lease was not granted: {results}"]


def lease_refused(traced, error=None):
    """What is wrong with a run (a Traced) whose one call for a read lease should be refused:
    with the error named error, or with any where error is None."""
    results = traced.lease_results()
    if error is None:
        refused = len(results) == 1 and results[0].startswith("-1 ")
        return [] if refused else [f"the read lease was not refused: {results}"]
    if results == [f"-1 {error}"]:
        return []
    return [f"the read lease was not refused with {error}: {results}"]


def leases_on(path, pid):
    """The lines of /proc/locks that show a lease of process pid on the file at path."""
    status = os.stat(path)
    file_id = f"{os.major(status.st_dev):02x}:{os.minor(status.st_dev):02x}:{status.st_ino}"
    # "LEASE ACTIVE READ 1234 fe:00:5678 0 EOF": a waiter's lines show "->" first.
    return [line for line in proc_locks()
            if line.split()[0:1] == ["LEASE"] and line.split()[3:5] == [str(pid), file_id]]


def why_no_lease_here(directory):
    """None where a file in directory can be leased here, else why not."""
    path = os.path.join(directory, "lease_probe")
    with open(path, "xb"):
        pass
    fd = os.open(path, os.O_RDONLY)
    try:
        fcntl.fcntl(fd, fcntl.F_SETLEASE, fcntl.F_RDLCK)
        fcntl.fcntl(fd, fcntl.F_SETLEASE, fcntl.F_UNLCK)
        return None
    except OSError as error:
        return f"the file system of {directory} grants no read lease ({error})"
    finally:
        os.close(fd)
        os.remove(path)


def tell(name, problems, note=""):
    """Prints how the run called name went, with note after its name; gives whether it
    passed."""
    if problems:
        print(f"FAIL {name}{note}")
        for problem in problems:
            print("  " + problem)
        return False
    print(f"ok   {name}{note}")
    return True
