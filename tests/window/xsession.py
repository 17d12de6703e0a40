"""A private X display for the window tests, and the game's window on it.

Xvfb picks a free display number itself (-displayfd), so that tests running at the same
time never share a screen. Openbox runs on it because minimising and closing a window are
the window manager's business on X, as on any desktop. Everything the tests learn of the
game comes from the screen (xwd), the pointer and keys go in through XTEST (xdotool).
"""

import os
import select
import shutil
import signal
import struct
import subprocess
import time
import zlib

SKIP = 77  # ctest's SKIP_RETURN_CODE for this folder


class Failure(Exception):
    pass


class Skip(Exception):
    """The machine cannot run the case at all (no X server); not a fault of the game."""


def wait_for(what, predicate, timeout=10.0, interval=0.05):
    """Polls predicate() until it returns a true value, or fails naming what it waited for."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"gave up after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


# --- pictures ------------------------------------------------------------------------------


class Picture:
    """RGB pixels, top row first: a capture of the window or a screenshot of the game's."""

    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows

    def pixel(self, x, y):
        row = self.rows[y]
        return tuple(row[3 * x:3 * x + 3])

    def similarity(self, other, box=None, step=2, tolerance=16):
        """The share of pixels (every step-th in both directions, inside box = (x, y, w, h))
        that are the same in both pictures within tolerance on every channel."""
        if (self.width, self.height) != (other.width, other.height):
            return 0.0
        x0, y0, w, h = box or (0, 0, self.width, self.height)
        same = total = 0
        for y in range(y0, y0 + h, step):
            a, b = self.rows[y], other.rows[y]
            for x in range(3 * x0, 3 * (x0 + w), 3 * step):
                total += 1
                if (abs(a[x] - b[x]) <= tolerance and abs(a[x + 1] - b[x + 1]) <= tolerance
                        and abs(a[x + 2] - b[x + 2]) <= tolerance):
                    same += 1
        return same / total if total else 0.0

    def save_png(self, path):
        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        raw = b"".join(b"\0" + row for row in self.rows)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 1))
                    + chunk(b"IEND", b""))


def read_png(path):
    """The game's screenshots: 8-bit RGB or RGBA, not interlaced."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure(f"{path}: not a PNG file")
    pos, idat = 8, []
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise Failure(f"{path}: only 8-bit RGB or RGBA without interlacing is read here")
        elif kind == b"IDAT":
            idat.append(body)
    raw = zlib.decompress(b"".join(idat))
    channels = 3 if colour == 2 else 4
    stride = width * channels
    rows, previous, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        if kind == 1:
            for x in range(channels, stride):
                line[x] = (line[x] + line[x - channels]) & 255
        elif kind == 2:
            line = bytearray((a + b) & 255 for a, b in zip(line, previous))
        elif kind == 3:
            for x in range(stride):
                left = line[x - channels] if x >= channels else 0
                line[x] = (line[x] + ((left + previous[x]) >> 1)) & 255
        elif kind == 4:
            for x in range(stride):
                a = line[x - channels] if x >= channels else 0
                b = previous[x]
                c = previous[x - channels] if x >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = line
        if channels == 4:
            rgb = bytearray(width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[0::4], line[1::4], line[2::4]
            line = rgb
        rows.append(bytes(line))
    return Picture(width, height, rows)


def read_xwd(data):
    """A window dump of a 24- or 32-bit TrueColor window, as xwd writes it (ZPixmap)."""
    if len(data) < 100:
        raise Failure("xwd wrote no picture")
    f = struct.unpack(">25I", data[:100])
    header_size, pixmap_format, width, height = f[0], f[2], f[4], f[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = f[7], f[11], f[12], f[19]
    red, green, blue = f[14], f[15], f[16]
    if pixmap_format != 2 or bits_per_pixel != 32 or (red, green, blue) != (0xFF0000, 0xFF00, 0xFF):
        raise Failure(f"xwd: a window of {bits_per_pixel} bits a pixel that this test does not read")
    offset = header_size + 12 * ncolors
    # A pixel is 0x00RRGGBB: in memory B G R 0 for LSB first, 0 R G B for MSB first.
    r, g, b = (2, 1, 0) if byte_order == 0 else (1, 2, 3)
    rows = []
    for y in range(height):
        line = data[offset + y * bytes_per_line:offset + y * bytes_per_line + 4 * width]
        rgb = bytearray(3 * width)
        rgb[0::3], rgb[1::3], rgb[2::3] = line[r::4], line[g::4], line[b::4]
        rows.append(bytes(rgb))
    return Picture(width, height, rows)


# --- the display ---------------------------------------------------------------------------

OPENBOX_RC = """<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard><keybind key="A-F4"><action name="Close"/></keybind></keyboard>
  <desktops><number>1</number></desktops>
</openbox_config>
"""


class Display:
    """Xvfb and openbox, on a display number that no other test holds."""

    def __init__(self, workdir, size="1600x1600"):
        self.workdir = workdir
        self.processes = []
        xvfb = shutil.which("Xvfb")
        if not xvfb:
            raise Skip("Xvfb is not installed (scripts/install-deps installs it)")
        read_end, write_end = os.pipe()
        server = subprocess.Popen([xvfb, "-displayfd", str(write_end), "-screen", "0", size + "x24", "-nolisten", "tcp",
                                   "-noreset"], pass_fds=[write_end], stdout=subprocess.DEVNULL,
                                  stderr=open(os.path.join(workdir, "xvfb.log"), "wb"))
        os.close(write_end)
        self.processes.append(server)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n") and time.monotonic() < deadline and server.poll() is None:
            ready, _, _ = select.select([read_end], [], [], 0.1)
            if ready:
                chunk = os.read(read_end, 16)
                if not chunk:
                    break
                number += chunk
        os.close(read_end)
        if not number.endswith(b"\n"):
            self.close()
            with open(os.path.join(workdir, "xvfb.log"), errors="replace") as f:
                raise Skip("Xvfb cannot start: " + (f.read().strip().splitlines() or ["no display number"])[-1])
        self.name = ":" + number.decode().strip()
        # No cursor theme: every program gets the X server's own cursor shapes, which
        # reference_cursor() can draw for comparison.
        self.env = dict(os.environ, DISPLAY=self.name, XDG_CONFIG_HOME=workdir, XDG_CACHE_HOME=workdir,
                        XCURSOR_PATH=os.path.join(workdir, "no-cursor-themes"))
        self.env.pop("WAYLAND_DISPLAY", None)
        try:
            rc = os.path.join(workdir, "openbox-rc.xml")
            with open(rc, "w") as f:
                f.write(OPENBOX_RC)
            self.processes.append(subprocess.Popen(["openbox", "--sm-disable", "--config-file", rc], env=self.env,
                                                   stdout=subprocess.DEVNULL,
                                                   stderr=open(os.path.join(workdir, "openbox.log"), "wb")))
            wait_for("the window manager", lambda: "window id" in self.run("xprop", "-root",
                                                                           "_NET_SUPPORTING_WM_CHECK", check=False))
            self._probe_window_manager()
        except BaseException:
            self.close()
            raise

    def run(self, *command, check=True, timeout=10):
        result = subprocess.run(command, env=self.env, capture_output=True, timeout=timeout)
        if check and result.returncode != 0:
            raise Failure(f"{' '.join(command)}: {result.stderr.decode(errors='replace').strip()}")
        return result.stdout.decode(errors="replace")

    def _probe_window_manager(self):
        """Waits until the window manager maps a window of ours: it names itself a little
        before it takes windows in, and a window asked for in between could wait unseen.

        Openbox can also read the probe's map request while it is busy and then sleep until
        the next X event comes: at its first start after a font package changed a font
        folder, fontconfig rescans the fonts in it, and where the system's font cache
        cannot be written (a user's run) that happens at every start. So each poll changes
        a property of the root window, which openbox listens to, and wakes it."""
        from Xlib import X, Xatom
        x = self._xlib()
        screen = x.screen()
        nudge = x.intern_atom("_WITCHROOM_TEST_NUDGE")
        probe = screen.root.create_window(0, 0, 10, 10, 0, screen.root_depth)
        probe.map()
        x.sync()
        polls = [0]

        def shown():
            polls[0] += 1
            screen.root.change_property(nudge, Xatom.CARDINAL, 32, [polls[0]])
            return probe.get_attributes().map_state == X.IsViewable

        try:
            wait_for("the window manager to show a window", shown)
        finally:
            probe.destroy()
            x.sync()

    def _xlib(self):
        from Xlib import display  # python3-xlib: the pointer's picture, a probe window
        if not hasattr(self, "_connection"):
            self._connection = display.Display(self.name)
            self._connection.xfixes_query_version()
        return self._connection

    def cursor(self):
        """The picture of the mouse pointer where it is now (XFixes)."""
        image = self._xlib().xfixes_get_cursor_image(self._xlib().screen().root)
        return (image.width, image.height, image.xhot, image.yhot, tuple(image.cursor_image))

    def reference_cursor(self, shape):
        """The picture of one of the X cursor font's shapes (as in X11/cursorfont.h), read
        back from a window of our own that wears it."""
        x = self._xlib()
        screen = x.screen()
        font = x.open_font("cursor")
        glyph = font.create_glyph_cursor(font, shape, shape + 1, (0, 0, 0), (0xFFFF, 0xFFFF, 0xFFFF))
        window = screen.root.create_window(0, 0, 40, 40, 0, screen.root_depth, override_redirect=1, cursor=glyph)
        window.map()
        window.warp_pointer(20, 20)
        x.sync()
        try:
            return wait_for(f"cursor shape {shape} on our own window", lambda: self._worn(window))
        finally:
            window.destroy()
            glyph.free()
            font.close()
            x.sync()

    def _worn(self, window):
        pointer = window.query_pointer()
        return self.cursor() if pointer.same_screen and pointer.child == 0 and pointer.win_x == 20 else None

    def close(self):
        if hasattr(self, "_connection"):
            self._connection.close()
            del self._connection
        for p in reversed(self.processes):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        self.processes = []


class Game:
    """The witchroom binary in a window of its own on the display."""

    def __init__(self, display, witchroom, data, *options):
        self.display = display
        self.log = open(os.path.join(display.workdir, f"witchroom-{len(display.processes)}.log"), "wb")
        self.log_path = self.log.name
        env = dict(display.env, SDL_AUDIODRIVER="dummy")
        # Under AddressSanitizer memory errors still stop the game, but not its leak check
        # at exit: SDL's X11 video alone (its D-Bus connection, libraries it has unloaded by
        # then) leaves allocations that the check can neither place nor be told to pass.
        # The game's own memory is leak-checked by the headless suites, which run its code.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        self.process = subprocess.Popen([witchroom, "--data", data, *options], env=env, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        display.processes.append(self.process)
        try:
            self.window = wait_for("the game's window", self._find_window, timeout=20)
        except Failure as failure:
            windows = display.run("xdotool", "search", "--pid", str(self.process.pid), check=False).split()
            manager = "running" if display.processes[1].poll() is None else "gone"
            raise Failure(f"{failure} (its windows, shown or not: {windows or 'none'}; the window manager: "
                          f"{manager}; its output so far: {self.output()!r})")

    def _find_window(self):
        if self.process.poll() is not None:
            raise Failure(f"witchroom ended with status {self.process.returncode} before its window showed:\n"
                          + self.output())
        found = self.display.run("xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid), "--name",
                                 "^Witch Room$", check=False).split()
        return found[0] if found else None

    def output(self):
        self.log.flush()
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def capture(self):
        data = subprocess.run(["xwd", "-silent", "-id", self.window], env=self.display.env, capture_output=True,
                              timeout=10).stdout
        return read_xwd(data)

    def point(self, x, y):
        self.display.run("xdotool", "mousemove", "--window", self.window, str(x), str(y))

    def click(self, x, y):
        self.display.run("xdotool", "mousemove", "--window", self.window, str(x), str(y), "click", "1")

    def minimise(self):
        self.display.run("xdotool", "windowminimize", "--sync", self.window)

    def restore(self):
        self.display.run("xdotool", "windowactivate", "--sync", self.window)

    def logged(self, line):
        """Whether the developer log (the game's standard error) holds line."""
        return line in self.output().splitlines()

    def resize(self, width, height):
        self.display.run("xdotool", "windowsize", "--sync", self.window, str(width), str(height))

    def key(self, keys):
        self.display.run("xdotool", "windowactivate", "--sync", self.window)
        self.display.run("xdotool", "key", "--clearmodifiers", keys)

    def quit(self, timeout=30):
        """Closes the window as a player does (Alt+F4 through the window manager); the status.
        A game still running after TIMEOUT seconds (a normal close takes a tenth of one) fails
        with the stacks of its threads, to tell a hang at the exit from a close that never came."""
        self.key("alt+F4")
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"witchroom was still running {timeout} s after its window was closed\n" + self.stacks())

    def stacks(self):
        """The threads' stacks of the running game, as gdb tells them (when it is there)."""
        if not shutil.which("gdb"):
            return "(no gdb here for its threads' stacks)"
        try:
            told = subprocess.run(["gdb", "-batch", "-p", str(self.process.pid), "-ex", "thread apply all bt 20"],
                                  capture_output=True, text=True, timeout=60)
        except subprocess.TimeoutExpired:
            return "(gdb did not answer)"
        return "\n".join(line for line in told.stdout.splitlines() if line.startswith(("#", "Thread")))

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()
