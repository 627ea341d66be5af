#!/usr/bin/python3
"""The long fault-injection run over the files that keep the user's work (a
benchmark run by hand, not a test: it takes minutes and its kills fall where
the machine's timing puts them). It repeats and reports:

  kills      tessolve --all killed (SIGKILL) at a random moment of its save:
             1,100 saves written in place (the answer file behind a link in
             a directory that takes no new file, so the save goes through the
             rescue file) and 200 through a temporary file. After each kill
             the readers (tessview --png, tessgraph, tessolve --dry-run) must
             accept the file only where it is a whole image and refuse it
             with "Damaged answer file" otherwise, and the next writing run
             (tessolve LEVEL, or tessex LEVEL with Escape, by turns) must
             leave the answer file whole, the new graph taken back from the
             rescue file where the answer file was cut, the cut file kept as
             NAME.AWR.damaged, and nothing else beside it.
  mutations  510 changes of a 5 MB answer file (bit flips, bytes set, zeroed
             4 KiB blocks, truncations, appended bytes, a won flag flipped, a
             depth changed), each run through tessex, tessview, tessgraph and
             tessolve --dry-run, with and without the checksum attribute
             user.tessik.checksum where the build writes one: every change
             accepted counts as a miss, and the four must agree.
  signals    tessex in tmux and reading its keys from a pipe, stopped by
             SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1 and by its output
             going away (the pane closed, the reading end of the pipe
             closed): the answer file must hold the session's positions, the
             terminal be as it was, and nothing be left beside the level.

    /usr/bin/python3 bench/faults.py [-b BUILD] [-n SCALE] [-s SEED] [-k] [CASE...]

BUILD is a cmake build tree (default ../build beside this folder), SCALE
divides the counts of kills and mutations (-n 10 for a tenth), SEED makes the
random choices again (the kills still fall where the timing puts them), -k
keeps the working directory, and CASE picks among kills, mutations and signals
(default all). Prints a table (case, runs, losses, mistaken files, litter,
crashes, other faults) and each fault with what it takes to see it again;
exits 0 when every count of faults is 0 and 1 otherwise. Needs only Debian's
python3 and tmux; as root the directory that takes no new file is made with
the immutable attribute, otherwise with its write permissions taken away.
"""

import argparse
import array
import errno
import fcntl
import os
import random
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
LEVELS = os.path.join(HERE, "..", "levels")
CHECKSUM = "user.tessik.checksum"
DAMAGED = b"Damaged answer file"
SLOTMAP = 8192  # the slotmap ahead of the records: one bit for each of 65536 slots

KILLLEVEL = "08crumble"  # 5 moves, 2,049 positions explored: a 0.5 MB save
MUTATELEVEL = "16rubble"  # its explored graph fills the 5,000,000-byte store
SIGNALLEVEL = "05gates"

FS_IOC_GETFLAGS = 0x80086601
FS_IOC_SETFLAGS = 0x40086602
FS_IMMUTABLE_FL = 0x10

# Ways a run may be killed or stopped that are no crash of the program.
CRASHSIGNALS = {signal.SIGSEGV, signal.SIGABRT, signal.SIGBUS, signal.SIGFPE, signal.SIGILL, signal.SIGTRAP,
                signal.SIGSYS}
SANITIZED = (b"AddressSanitizer", b"LeakSanitizer", b"UndefinedBehaviorSanitizer", b"runtime error:")


class Tally:
    """One row of the table and the faults behind it."""

    def __init__(self, name):
        self.name = name
        self.runs = 0
        self.losses = 0
        self.mistaken = 0
        self.litter = 0
        self.crashes = 0
        self.other = 0
        self.notes = []  # (kind, text)
        self.info = []

    def fault(self, kind, text):
        setattr(self, kind, getattr(self, kind) + 1)
        self.notes.append((kind, text))

    def faults(self):
        return self.losses + self.mistaken + self.litter + self.crashes + self.other


class Bench:
    def __init__(self, args):
        self.build = os.path.abspath(args.build)
        self.scale = max(1, args.scale)
        self.seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 32)
        self.random = random.Random(self.seed)
        self.work = tempfile.mkdtemp(prefix="faults.", dir=os.environ.get("TMPDIR", "/tmp"))
        self.locked = []  # directories made to take no new file, to be let go again
        self.tmux = None  # the socket of our own tmux server
        self.tallies = []
        for p in ("tessex", "tessview", "tessgraph", "tessolve"):
            path = os.path.join(self.build, p)
            if not os.access(path, os.X_OK):
                raise SystemExit(f"faults.py: {path}: no such program; build the tree first (make build)")
            setattr(self, p, path)

    # -- the programs -----------------------------------------------------

    def env(self, tmp):
        e = dict(os.environ)
        e["TMPDIR"] = tmp
        e["XDG_DATA_HOME"] = os.path.join(self.work, "xdg")
        e["LC_ALL"] = "C"
        return e

    def run(self, argv, cwd, tmp, input=b"", timeout=120):
        try:
            r = subprocess.run(argv, cwd=cwd, env=self.env(tmp), input=input, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, timeout=timeout)
            return r.returncode, r.stdout, r.stderr
        except subprocess.TimeoutExpired as t:
            return None, t.stdout or b"", t.stderr or b""

    @staticmethod
    def crashed(status, err, sent=None):
        if status is None:
            return "hung (killed after its time)"
        if any(s in err for s in SANITIZED):
            return "sanitizer report: " + err.decode(errors="replace").strip().splitlines()[0]
        if status < 0:
            return None if -status == sent else "killed by " + signal.Signals(-status).name
        if status >= 128:
            return f"exit status {status}"
        return None

    def readers(self, outpng):
        """The programs that read an answer file: name, argv, input."""
        return [
            ("tessex", [self.tessex, "lvl"], b"\x1b"),
            ("tessview", [self.tessview, "--png", outpng, "--position", "0", "lvl"], b""),
            ("tessgraph", [self.tessgraph, "lvl"], b""),
            ("tessolve", [self.tessolve, "--dry-run", "lvl"], b""),
        ]

    def verdict(self, status, out, err):
        why = self.crashed(status, err)
        if why:
            return "crash", why
        if DAMAGED in out or DAMAGED in err:
            return "refuse", ""
        if status == 0:
            return "accept", ""
        return "other", f"exit status {status}: " + err.decode(errors="replace").strip()

    # -- files --------------------------------------------------------------

    @staticmethod
    def read(path):
        try:
            with open(path, "rb") as f:
                return f.read()
        except OSError:
            return None

    @staticmethod
    def write(path, data):
        with open(path, "r+b" if os.path.exists(path) else "wb") as f:
            f.truncate(0)
            f.write(data)
        # Written in place, the file keeps the checksum of what a save wrote
        # there, which these bytes would not match.
        try:
            os.removexattr(path, "user.tessik.checksum")
        except OSError:
            pass

    @staticmethod
    def setimmutable(path, on):
        try:
            fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
        except OSError:
            return False
        try:
            flags = array.array("l", [0])
            fcntl.ioctl(fd, FS_IOC_GETFLAGS, flags, True)
            flags[0] = flags[0] | FS_IMMUTABLE_FL if on else flags[0] & ~FS_IMMUTABLE_FL
            fcntl.ioctl(fd, FS_IOC_SETFLAGS, flags)
            return True
        except OSError:
            return False
        finally:
            os.close(fd)

    def lockdirectory(self, path):
        """Makes path take no new file; False where that cannot be done here."""
        os.chmod(path, 0o555)
        self.locked.append(path)
        if os.geteuid() == 0 and not self.setimmutable(path, True):
            return False
        try:
            os.close(os.open(os.path.join(path, "probe"), os.O_CREAT | os.O_WRONLY, 0o600))
            return False
        except OSError:
            return True

    def release(self):
        for path in self.locked:
            self.setimmutable(path, False)
            try:
                os.chmod(path, 0o755)
            except OSError:
                pass
        self.locked = []

    def cleanup(self, keep):
        self.release()
        if self.tmux:
            subprocess.run(["tmux", "-S", self.tmux, "kill-server"], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            self.tmux = None
        if keep:
            print(f"The working directory is kept: {self.work}")
        else:
            shutil.rmtree(self.work, ignore_errors=True)

    def level(self, folder, name):
        os.makedirs(folder, exist_ok=True)
        shutil.copyfile(os.path.join(LEVELS, name + ".TXT"), os.path.join(folder, "lvl.TXT"))

    def images(self, name, *runs):
        """The answer files of the level after each list of tessolve options in turn."""
        folder = os.path.join(self.work, "images-" + name)
        shutil.rmtree(folder, ignore_errors=True)
        self.level(folder, name)
        out = []
        for options in runs:
            status, _, err = self.run([self.tessolve] + options + ["lvl"], folder, folder)
            if status != 0:
                raise SystemExit(f"faults.py: tessolve {' '.join(options)} {name} failed: {err.decode().strip()}")
            out.append(self.read(os.path.join(folder, "lvl.AWR")))
        return out

    # -- kills --------------------------------------------------------------

    @staticmethod
    def signature(path):
        st = os.stat(path)
        return st.st_ino, st.st_size, st.st_mtime_ns

    def savestarted(self, pid, folders, answer, before):
        """True once the save has begun to show: the run holds an unnamed
        file in one of folders (the temporary file of its save, or the
        rescue file being written), a new name is there, or the answer file
        has changed; None when the run has gone."""
        fds = f"/proc/{pid}/fd"
        try:
            for fd in os.listdir(fds):
                try:
                    link = os.readlink(os.path.join(fds, fd))
                except OSError:
                    continue
                if link.endswith(" (deleted)") and any(link.startswith(f + "/") for f in folders):
                    return True
        except OSError:
            return None
        if any(n not in ("lvl.TXT", "lvl.AWR") for f in folders for n in os.listdir(f)):
            return True
        return self.signature(answer) != before

    def killcase(self, inplace, count, tally):
        root = os.path.join(self.work, "inplace" if inplace else "temp")
        folder = os.path.join(root, "levels")
        tmp = os.path.join(root, "tmp")
        os.makedirs(tmp)
        self.level(folder, KILLLEVEL)
        solved, explored = self.images(KILLLEVEL, [], ["--all"])
        if solved == explored:
            raise SystemExit(f"faults.py: tessolve --all {KILLLEVEL} stores nothing more than tessolve")
        whole = {solved: "the old image", explored: "the new image"}
        if inplace:
            store = os.path.join(root, "store")
            os.makedirs(store)
            answer = os.path.join(store, "lvl.AWR")
            self.write(answer, solved)
            os.symlink(answer, os.path.join(folder, "lvl.AWR"))
            if not self.lockdirectory(store):
                tally.info.append("skipped: no directory can be made to take no new file here")
                return
            watched = [folder, store, tmp]
        else:
            answer = os.path.join(folder, "lvl.AWR")
            watched = [folder, tmp]
        outpng = os.path.join(root, "out.png")

        def start():
            self.write(answer, solved)
            before[0] = self.signature(answer)
            return subprocess.Popen([self.tessolve, "--all", "lvl"], cwd=folder, env=self.env(tmp),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        before = [None]

        def awaitsave(p):
            while True:
                s = self.savestarted(p.pid, watched, answer, before[0])
                if s or p.poll() is not None:
                    return bool(s)

        # The time from the start of a save to its end (the answer file
        # replaced, or the rescue file gone again after the write in place):
        # the span the kills fall in, a quarter more so that some come after.
        rescue = os.path.join(folder, "lvl.AWR-1")
        spans = []
        for _ in range(9):
            p = start()
            inode = os.stat(answer).st_ino
            if awaitsave(p):
                began = time.perf_counter()
                seen = False
                while p.poll() is None:
                    if inplace:
                        there = os.path.exists(rescue)
                        seen = seen or there
                        if seen and not there:
                            break
                    elif os.stat(answer).st_ino != inode:
                        break
                spans.append(time.perf_counter() - began)
            p.wait()
            if self.read(answer) != explored:
                tally.fault("other", "a save that was not killed did not leave the new image")
        if not spans:
            tally.info.append("skipped: no save was seen to start")
            return
        span = 1.25 * sorted(spans)[len(spans) // 2]
        tally.info.append(f"a save takes {min(spans) * 1e6:.0f} to {max(spans) * 1e6:.0f} us; "
                          f"kills from 0 to {span * 1e6:.0f} us after it started")
        outcomes = {}

        for k in range(count):
            tally.runs += 1
            delay = self.random.uniform(0, span)
            p = start()
            awaitsave(p)
            until = time.perf_counter() + delay
            while time.perf_counter() < until:
                pass
            if p.poll() is None:
                p.send_signal(signal.SIGKILL)
            status = p.wait()
            where = (f"kill {k + 1} ({'in place' if inplace else 'through a temporary file'}), "
                     f"{delay * 1e6:.0f} us after the save started")
            self.afterkill(folder, tmp, answer, whole, explored, solved, outpng, k, where, status, outcomes, tally)
            # Back to the level, its answer file and nothing else.
            for d in (folder, tmp):
                for name in os.listdir(d):
                    if name not in ("lvl.TXT", "lvl.AWR"):
                        os.unlink(os.path.join(d, name))
        tally.info.append("outcomes: " + ", ".join(f"{n} {what}" for what, n in sorted(outcomes.items())))

    def rescuesof(self, folder, tmp):
        found = []
        for d in (folder, tmp):
            for name in sorted(os.listdir(d)):
                if name.startswith("lvl.AWR-"):
                    found.append(os.path.join(d, name))
        return found

    def afterkill(self, folder, tmp, answer, whole, explored, solved, outpng, k, where, status, outcomes, tally):
        left = self.read(answer)
        rescues = {r: self.read(r) for r in self.rescuesof(folder, tmp)}
        kept = any(v == explored for v in rescues.values())
        ended = "the run ended first" if status == 0 else "killed"
        if left in whole:
            outcome = f"{ended}, {whole[left]} in place" + (", the new one in a rescue file" if kept else "")
        else:
            outcome = f"{ended}, the answer file cut" + (", the new image in a rescue file" if kept else "")
        outcomes[outcome] = outcomes.get(outcome, 0) + 1
        if left not in whole and not kept:
            tally.fault("losses", f"{where}: the answer file is cut ({len(left or b'')} bytes) and no rescue file "
                                  "holds the new image")
        for r, v in rescues.items():
            if v not in whole:
                tally.fault("litter", f"{where}: the rescue file {os.path.basename(r)} is no whole image")

        # Every reader takes a whole image and refuses anything else.
        for name, argv, keys in self.readers(outpng)[1:]:
            s, out, err = self.run(argv, folder, tmp, keys)
            v, why = self.verdict(s, out, err)
            if v == "crash":
                tally.fault("crashes", f"{where}: {name} {why}")
            elif left in whole and v != "accept":
                tally.fault("mistaken", f"{where}: {name} refused {whole[left]} ({v} {why})")
            elif left not in whole and v != "refuse":
                tally.fault("mistaken", f"{where}: {name} did not refuse a cut answer file of {len(left or b'')} "
                                        f"bytes ({v} {why})")

        # The next run that writes the answer file takes the rescue back.
        if k % 2 == 0:
            writer, s, out, err = "tessolve lvl", *self.run([self.tessolve, "lvl"], folder, tmp)
        else:
            writer, s, out, err = "tessex lvl", *self.run([self.tessex, "lvl"], folder, tmp, b"\x1b")
        why = self.crashed(s, err)
        if why:
            tally.fault("crashes", f"{where}: the next run, {writer}, {why}")
        elif s != 0:
            tally.fault("other", f"{where}: the next run, {writer}, ended with status {s}: "
                                 + err.decode(errors="replace").strip())
        after = self.read(answer)
        # A rescue that holds the new graph comes back, also over a whole
        # old file, whose graph it holds.
        want = explored if kept or left not in whole else left
        if after != want:
            have = whole.get(after, f"{len(after or b'')} bytes, no whole image")
            tally.fault("losses", f"{where}: after {writer} the answer file holds {have}, not "
                                  f"{whole[want]}")
        damaged = os.path.join(folder, "lvl.AWR.damaged")
        if left not in whole and kept and self.read(damaged) != left:
            tally.fault("losses", f"{where}: after {writer} lvl.AWR.damaged does not keep the cut file")
        extra = sorted(set(os.listdir(folder)) - {"lvl.TXT", "lvl.AWR", "lvl.AWR.damaged"})
        extra += [os.path.join("$TMPDIR", n) for n in sorted(os.listdir(tmp))]
        if extra:
            what = []
            for n in extra:
                path = os.path.join(tmp if n.startswith("$TMPDIR") else folder, os.path.basename(n))
                v = self.read(path)
                what.append(n + (" (the answer file's image)" if v == after else
                                 " (the new image, the answer file the old)" if v == explored and after == solved
                                 else ""))
            tally.fault("litter", f"{where}: after {writer} the directory still holds " + ", ".join(what))

    # -- mutations ------------------------------------------------------------

    def mutations(self, count):
        kinds = [("bit", 110), ("byte", 100), ("zero4k", 80), ("truncate", 80), ("append", 50), ("won", 45),
                 ("depth", 45)]
        return [k for k, n in kinds for _ in range(max(1, round(n * count / 510)))]

    def mutate(self, image, kind, recbytes, used):
        b = bytearray(image)
        r = self.random
        record = lambda n: SLOTMAP + n * recbytes
        if kind == "bit":
            o, bit = r.randrange(len(b)), r.randrange(8)
            b[o] ^= 1 << bit
            return bytes(b), f"bit {bit} of byte {o} flipped"
        if kind == "byte":
            o = r.randrange(len(b))
            v = r.choice([x for x in range(256) if x != b[o]])
            was, b[o] = b[o], v
            return bytes(b), f"byte {o} set from {was} to {v}"
        if kind == "zero4k":
            while True:
                o = r.randrange((len(b) + 4095) // 4096) * 4096
                if any(b[o:o + 4096]):
                    b[o:o + 4096] = bytes(len(b[o:o + 4096]))
                    return bytes(b), f"the 4 KiB block at {o} zeroed"
        if kind == "truncate":
            n = r.choice([r.randrange(len(b)), record(r.randrange(used)), r.randrange(SLOTMAP + 1)])
            return bytes(b[:n]), f"cut to {n} bytes"
        if kind == "append":
            n = r.choice([1, 2, r.randrange(3, recbytes), recbytes, r.randrange(recbytes, 8192)])
            tail = bytes(n) if r.random() < 0.5 else bytes(r.randrange(256) for _ in range(n))
            return bytes(b) + tail, f"{n} {'zero' if not any(tail) else 'random'} bytes appended"
        n = r.randrange(used)
        o = record(n)
        if kind == "won":
            b[o + 4] ^= 1
            return bytes(b), f"the won flag of position {n} flipped (byte {o + 4})"
        depth = b[o] | b[o + 1] << 8
        new = r.choice([(depth + 1) % 65536, (depth - 1) % 65536, (depth + r.randint(2, 50)) % 65536,
                        r.randrange(65536)])
        if new == depth:
            new = (depth + 1) % 65536
        b[o], b[o + 1] = new & 0xFF, new >> 8
        return bytes(b), f"the depth of position {n} changed from {depth} to {new} (bytes {o}, {o + 1})"

    def mutationcase(self, count):
        folder = os.path.join(self.work, "mutations", "level")
        tmp = os.path.join(self.work, "mutations", "tmp")
        os.makedirs(tmp)
        self.level(folder, MUTATELEVEL)
        images = os.path.join(self.work, "images-" + MUTATELEVEL)
        (image,) = self.images(MUTATELEVEL, ["--all"])
        try:
            checksum = os.getxattr(os.path.join(images, "lvl.AWR"), CHECKSUM)
        except OSError:
            checksum = None
        # Slot 8i + b is bit 0x80 >> b of byte i.
        highest = max(i * 8 + 8 - (byte & -byte).bit_length() for i, byte in enumerate(image[:SLOTMAP]) if byte)
        used = highest + 1
        recbytes = (len(image) - SLOTMAP) // used
        answer = os.path.join(folder, "lvl.AWR")
        outpng = os.path.join(self.work, "mutations", "out.png")
        variants = [("with the checksum", checksum), ("without the checksum", None)]
        tallies = {}
        for what, _ in variants:
            t = Tally(f"mutations, {what}")
            if what.startswith("with ") and checksum is None:
                t.info.append(f"not run: this build writes no {CHECKSUM} attribute")
            tallies[what] = t
            self.tallies.append(t)
        accepted = {w: {p: 0 for p, _, _ in self.readers(outpng)} for w, _ in variants}
        bykind = {w: {} for w, _ in variants}
        base = next(t for t in tallies.values())
        base.info.append(f"{MUTATELEVEL}: {len(image)} bytes, {used} positions of {recbytes} bytes")

        # The unchanged file first: every program must take it.
        for what, attr in variants:
            if what.startswith("with ") and attr is None:
                continue
            for name, argv, keys in self.readers(outpng):
                self.place(answer, image, attr)
                v, why = self.verdict(*self.run(argv, folder, tmp, keys))
                if v != "accept":
                    tallies[what].fault("other", f"{name} did not accept the unchanged file ({v} {why})")

        for i, kind in enumerate(self.mutations(count)):
            mutant, how = self.mutate(image, kind, recbytes, used)
            for what, attr in variants:
                if what.startswith("with ") and attr is None:
                    continue
                t = tallies[what]
                t.runs += 1
                verdicts = {}
                for name, argv, keys in self.readers(outpng):
                    self.place(answer, mutant, attr)
                    s, out, err = self.run(argv, folder, tmp, keys)
                    v, why = self.verdict(s, out, err)
                    verdicts[name] = v
                    where = f"mutation {i + 1} ({how}), {what}"
                    if v == "crash":
                        t.fault("crashes", f"{where}: {name} {why}")
                    elif v == "accept":
                        accepted[what][name] += 1
                    elif v == "other":
                        t.fault("other", f"{where}: {name} {why}")
                    for d in (folder, tmp):
                        for n in os.listdir(d):
                            if n not in ("lvl.TXT", "lvl.AWR"):
                                t.fault("litter", f"{where}: {name} left {n}")
                                os.unlink(os.path.join(d, n))
                    # A refusal leaves the file as it was.
                    if v == "refuse" and self.read(answer) != mutant:
                        t.fault("losses", f"{where}: {name} refused the file but changed it")
                takers = [n for n, v in verdicts.items() if v == "accept"]
                if takers:
                    t.fault("mistaken", f"mutation {i + 1} ({how}), {what}: accepted by " + ", ".join(takers))
                if len(set(verdicts.values())) > 1:
                    t.fault("other", f"mutation {i + 1} ({how}), {what}: the programs disagree: " +
                            ", ".join(f"{n} {v}" for n, v in verdicts.items()))
                k = bykind[what].setdefault(kind, [0, 0])
                k[0] += 1
                k[1] += sum(v == "accept" for v in verdicts.values())
        for what, t in tallies.items():
            if t.runs:
                t.info.append("accepted by: " + ", ".join(f"{p} {n}" for p, n in accepted[what].items()) +
                              f" (of {t.runs} each)")
                t.info.append("acceptances by kind (of four runs each): " +
                              ", ".join(f"{k} {a}/{4 * n}" for k, (n, a) in bykind[what].items()))

    @staticmethod
    def place(path, data, attr):
        with open(path, "wb") as f:
            f.write(data)
        if attr is not None:
            os.setxattr(path, CHECKSUM, attr)
        else:
            try:
                os.removexattr(path, CHECKSUM)
            except OSError as e:
                if e.errno not in (errno.ENODATA, errno.ENOTSUP):
                    raise

    # -- signals --------------------------------------------------------------

    # None: the output goes away (the pane killed, or the pipe's reading end
    # closed and one more key sent).
    STOPS = [("SIGTERM", signal.SIGTERM), ("SIGHUP", signal.SIGHUP), ("SIGINT", signal.SIGINT),
             ("SIGQUIT", signal.SIGQUIT), ("SIGUSR1", signal.SIGUSR1), ("output closed", None)]

    def signalcase(self, rounds, tally, intmux):
        (expected,) = self.images(SIGNALLEVEL, [])
        folder = os.path.join(self.work, "images-" + SIGNALLEVEL)
        _, keys, _ = self.run([self.tessolve, "--keys", "lvl"], folder, folder)
        keys = keys.rstrip(b"\x1b")  # the session is to be stopped, not ended with Escape
        if intmux:
            self.tmux = os.path.join(self.work, "tmux.sock")
        n = 0
        for _ in range(rounds):
            for name, sig in self.STOPS:
                n += 1
                tally.runs += 1
                root = os.path.join(self.work, f"signal-{'tmux' if intmux else 'pipe'}-{n}")
                level = os.path.join(root, "level")
                ctl = os.path.join(root, "ctl")
                os.makedirs(ctl)
                self.level(level, SIGNALLEVEL)
                where = f"tessex {'in tmux' if intmux else 'from a pipe'}, {name}"
                if intmux:
                    ok = self.intmux(level, ctl, keys, sig, where, tally)
                else:
                    ok = self.inpipe(level, ctl, keys, sig, where, tally)
                if not ok:
                    continue
                got = self.read(os.path.join(level, "lvl.AWR"))
                if got != expected:
                    tally.fault("losses", f"{where}: the answer file " +
                                ("is missing" if got is None else f"holds {len(got)} bytes, not the session's "
                                                                   f"{len(expected)}"))
                extra = sorted(set(os.listdir(level)) - {"lvl.TXT", "lvl.AWR"}) + os.listdir(os.path.join(ctl, "tmp"))
                if extra:
                    tally.fault("litter", f"{where}: left " + ", ".join(extra))

    def tmuxcmd(self, *args):
        return subprocess.run(["tmux", "-S", self.tmux, "-f", "/dev/null"] + list(args), stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, env=self.env(os.path.join(self.work, "tmp")))

    @staticmethod
    def await_(test, seconds):
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            if test():
                return True
            time.sleep(0.02)
        return False

    @staticmethod
    def gone(pid):
        try:
            with open(f"/proc/{pid}/stat") as f:
                return f.read().rsplit(")", 1)[1].split()[0] in ("Z", "X")
        except OSError:
            return True

    def intmux(self, level, ctl, keys, sig, where, tally):
        os.makedirs(os.path.join(ctl, "tmp"))
        script = os.path.join(ctl, "run.sh")
        with open(script, "w") as f:
            f.write(f"cd '{level}'\n"
                    f"export TMPDIR='{ctl}/tmp'\n"
                    f"stty -a > '{ctl}/stty.before'\n"
                    f"sh -c 'echo $$ > \"{ctl}/pid.new\"; mv \"{ctl}/pid.new\" \"{ctl}/pid\"; exec \"{self.tessex}\" lvl'"
                    f" 2> '{ctl}/stderr'\n"
                    f"echo $? > '{ctl}/status.new'\n"
                    f"stty -a > '{ctl}/stty.after'\n"
                    f"mv '{ctl}/status.new' '{ctl}/status'\n")
        session = os.path.basename(os.path.dirname(ctl))
        r = self.tmuxcmd("new-session", "-d", "-x", "80", "-y", "25", "-s", session, "sh " + script)
        if r.returncode != 0:
            tally.fault("other", f"{where}: tmux would not start: {r.stderr.decode().strip()}")
            return False
        screen = lambda: self.tmuxcmd("capture-pane", "-p", "-t", session).stdout.decode(errors="replace")
        if not self.await_(lambda: "Position in mem" in screen() and os.path.exists(os.path.join(ctl, "pid")), 10):
            tally.fault("other", f"{where}: tessex did not show its screen: {screen().strip()[:200]}")
            self.tmuxcmd("kill-session", "-t", session)
            return False
        pid = int(self.read(os.path.join(ctl, "pid")))
        names = {b"H": "Up", b"P": "Down", b"K": "Left", b"M": "Right"}
        typed = []
        i = 0
        while i < len(keys):
            if keys[i] == 224:
                typed.append(names[keys[i + 1:i + 2]])
                i += 2
            else:
                typed.append("Enter" if keys[i] == 13 else chr(keys[i]))
                i += 1
        self.tmuxcmd("send-keys", "-t", session, *typed)
        if not self.await_(lambda: "YOU HAVE WON" in screen(), 10):
            tally.fault("other", f"{where}: the solution's keys did not win: {screen().strip()[:300]}")
        if sig is None:
            self.tmuxcmd("kill-session", "-t", session)
            if not self.await_(lambda: self.gone(pid), 10):
                tally.fault("other", f"{where}: tessex still runs after its terminal went")
                os.kill(pid, signal.SIGKILL)
                return False
            tally.info.append(f"{where} (the pane killed): tessex gone")
            return True
        os.kill(pid, sig)
        if not self.await_(lambda: os.path.exists(os.path.join(ctl, "status")), 10):
            tally.fault("other", f"{where}: tessex still runs 10 s after the signal")
            os.kill(pid, signal.SIGKILL)
            self.tmuxcmd("kill-session", "-t", session)
            return False
        status = int(self.read(os.path.join(ctl, "status")))
        err = self.read(os.path.join(ctl, "stderr")) or b""
        if any(s in err for s in SANITIZED) or (status > 128 and status - 128 in CRASHSIGNALS):
            tally.fault("crashes", f"{where}: exit status {status} " + err.decode(errors="replace").strip())
        before = (self.read(os.path.join(ctl, "stty.before")) or b"").decode()
        after = (self.read(os.path.join(ctl, "stty.after")) or b"").decode()
        if before != after:
            changed = sorted(set(after.split()) - set(before.split()))
            tally.fault("other", f"{where}: the terminal is left changed (exit status {status}): " + " ".join(changed))
        tally.info.append(f"{where}: exit status {status}")
        return True

    @staticmethod
    def send(p, keys):
        try:
            p.stdin.write(keys)
            p.stdin.flush()
        except OSError:
            pass  # it has gone; its status says how

    def inpipe(self, level, ctl, keys, sig, where, tally):
        os.makedirs(os.path.join(ctl, "tmp"))
        with open(os.path.join(ctl, "stderr"), "wb") as errfile:
            p = subprocess.Popen([self.tessex, "lvl"], cwd=level, env=self.env(os.path.join(ctl, "tmp")),
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=errfile)
        self.send(p, keys)
        seen = b""
        until = time.monotonic() + 10
        while b"YOU HAVE WON" not in seen and time.monotonic() < until:
            ready, _, _ = select.select([p.stdout], [], [], 0.1)
            if ready:
                chunk = os.read(p.stdout.fileno(), 65536)
                if not chunk:
                    break
                seen += chunk
        if b"YOU HAVE WON" not in seen:
            tally.fault("other", f"{where}: the solution's keys did not win")
        note = ""
        if sig is None:
            # Nothing reads the screen any more; the next key's redraw meets
            # the closed pipe.
            p.stdout.close()
            self.send(p, b"\xe0M")
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                note = "; it ran on after its output went, until its input ended"
                try:
                    p.stdin.close()
                except OSError:
                    pass
        else:
            # The session's keys are read when the screen shows the win.
            p.send_signal(sig)
        try:
            status = p.wait(10)
        except subprocess.TimeoutExpired:
            tally.fault("other", f"{where}: tessex still runs 10 s after the signal")
            p.kill()
            p.wait()
            return False
        for f in (p.stdin, p.stdout):
            try:
                f.close()
            except (OSError, ValueError):
                pass
        err = self.read(os.path.join(ctl, "stderr")) or b""
        why = self.crashed(status, err, signal.SIGPIPE if sig is None else sig)
        if why:
            tally.fault("crashes", f"{where}: {why}")
        tally.info.append(f"{where}: exit status {status}{note}")
        return True

    # -- the whole run --------------------------------------------------------

    def main(self, cases):
        began = time.monotonic()
        print(f"faults.py: build {self.build}, scale 1/{self.scale}, seed {self.seed}, in {self.work}")
        os.makedirs(os.path.join(self.work, "tmp"))
        if "kills" in cases:
            for inplace, n in ((True, 1100), (False, 200)):
                t = Tally("kills, saves in place" if inplace else "kills, saves through a temporary file")
                self.tallies.append(t)
                self.killcase(inplace, max(1, n // self.scale), t)
                self.release()
                print(f"  {t.name}: {t.runs} runs, {t.faults()} faults ({time.monotonic() - began:.0f} s)", flush=True)
        if "mutations" in cases:
            self.mutationcase(max(7, 510 // self.scale))
            print(f"  mutations: {time.monotonic() - began:.0f} s", flush=True)
        if "signals" in cases:
            rounds = max(1, 3 // self.scale)
            for intmux in (True, False):
                t = Tally("signals, tessex in tmux" if intmux else "signals, tessex from a pipe")
                self.tallies.append(t)
                self.signalcase(rounds, t, intmux)
            print(f"  signals: {time.monotonic() - began:.0f} s", flush=True)
        return self.report(time.monotonic() - began)

    def report(self, seconds):
        print()
        for t in self.tallies:
            for line in t.info:
                print(f"{t.name}: {line}")
        shown = 8
        for t in self.tallies:
            if t.notes:
                print(f"\n{t.name}: {len(t.notes)} faults" + (f", the first {shown}:" if len(t.notes) > shown else ":"))
                for kind, text in t.notes[:shown]:
                    print(f"  [{kind}] {text}")
        head = ("case", "runs", "losses", "mistaken", "litter", "crashes", "other")
        rows = [(t.name, t.runs, t.losses, t.mistaken, t.litter, t.crashes, t.other) for t in self.tallies]
        width = max(len(r[0]) for r in rows + [head])
        print()
        print(f"{head[0]:<{width}}" + "".join(f"{h:>10}" for h in head[1:]))
        for r in rows:
            print(f"{r[0]:<{width}}" + "".join(f"{v:>10}" for v in r[1:]))
        print(f"\n{seconds:.0f} s, seed {self.seed}")
        return 0 if all(t.faults() == 0 for t in self.tallies) else 1


def main():
    parser = argparse.ArgumentParser(description="The long fault-injection run over the user's files.")
    parser.add_argument("-b", dest="build", default=os.path.join(HERE, "..", "build"), help="the build tree")
    parser.add_argument("-n", dest="scale", type=int, default=1, help="divide the counts by this")
    parser.add_argument("-s", dest="seed", type=int, help="the seed of the random choices")
    parser.add_argument("-k", dest="keep", action="store_true", help="keep the working directory")
    parser.add_argument("cases", nargs="*", metavar="CASE", help="kills, mutations, signals (default all)")
    args = parser.parse_args()
    cases = args.cases or ["kills", "mutations", "signals"]
    for c in cases:
        if c not in ("kills", "mutations", "signals"):
            parser.error(f"no case {c}: kills, mutations or signals")
    # A core dump (SIGQUIT) would be litter beside the level.
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    bench = Bench(args)

    def stop(signum, _frame):
        raise SystemExit(128 + signum)

    for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(s, stop)
    try:
        status = bench.main(cases)
    finally:
        bench.cleanup(args.keep)
    sys.exit(status)


if __name__ == "__main__":
    main()
