"""The game as a player meets it: the real witchroom in a real window under Xvfb, tapped
with the mouse where things are drawn, read back from the screen, and its save read back
with the sqlite3 tool.

What the window should show at each step is what the game itself draws headless for the
same taps, at the same screen size: each case first plays its steps through a script and
keeps the screenshots, then plays them in the window and waits, with a bounded timeout,
until the window shows the same picture.

    window_test.py WITCHROOM CASE      (run from the source tree; CASE: see CASES below)
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import SKIP, Display, Failure, Game, Skip, read_png, wait_for  # noqa: E402

SCREEN = "540x960"

# Where a player taps, in window pixels at 540x960 (origin top-left).
START = (270, 740)            # the title's start button
BUCKET_ON_WALL = (439, 553)   # the bucket on the floor of the first room's wall 0
BUCKET_PICKUP = (270, 538)    # the bucket in its close-up
TURN_RIGHT = (485, 780)       # the wall view's right arrow
TALL = (600, 1200)            # a window resized to a tall phone's shape: two rows of slots
TALL_TURN_RIGHT = (540, 893)  # the right arrow there

# Parts of the screen that the checks look at: (x, y, width, height).
SLOT0 = (4, 824, 46, 54)            # the inventory bar's first slot
BUCKET_ON_FLOOR = (395, 500, 90, 100)


class Case:
    def __init__(self, witchroom, workdir):
        self.witchroom = witchroom
        self.workdir = workdir
        self.display = None

    def headless(self, script, screen=SCREEN):
        """Plays script headless on a fresh save; the screenshots it took, by name."""
        data = tempfile.mkdtemp(dir=self.workdir, prefix="headless-")
        path = os.path.join(data, "steps.script")
        with open(path, "w") as f:
            f.write(script)
        result = subprocess.run([self.witchroom, "--headless", "--data", data, "--screen", screen, "--script", path],
                                capture_output=True, timeout=60, cwd=data)
        if result.returncode != 0:
            raise Failure("the headless run of the steps failed:\n" + result.stderr.decode(errors="replace"))
        return {name[:-4]: read_png(os.path.join(data, name)) for name in os.listdir(data) if name.endswith(".png")}

    def start(self, data, *options):
        if not self.display:
            self.display = Display(self.workdir)
        return Game(self.display, self.witchroom, data, "--screen", SCREEN, *options)

    def see(self, game, expected, what, box=None, timeout=20, share=0.99):
        """Waits until the window shows the expected picture (the whole of it, and the part in
        box alike); the window's picture."""
        last = [None]

        def shows():
            last[0] = game.capture()
            return last[0].similarity(expected) >= share and (not box or last[0].similarity(expected, box) >= share)

        try:
            wait_for(what, shows, timeout)
        except Failure as failure:
            name = what.replace(" ", "-").replace("'", "")
            if last[0]:
                last[0].save_png(os.path.join(self.workdir, name + ".window.png"))
            expected.save_png(os.path.join(self.workdir, name + ".expected.png"))
            share_seen = last[0].similarity(expected) if last[0] else 0
            raise Failure(f"{failure}: the window matched {share_seen:.1%} of the game's own picture "
                          f"(both kept as {name}.*.png)")
        return last[0]

    def sql(self, db, query):
        result = subprocess.run(["sqlite3", "-batch", "-bail", db, query], capture_output=True, timeout=10)
        if result.returncode != 0:
            raise Failure(f"sqlite3 {db} '{query}': {result.stderr.decode(errors='replace').strip()}")
        return result.stdout.decode().strip()

    def close(self):
        if self.display:
            self.display.close()


def expect(condition, message):
    if not condition:
        raise Failure(message)


def play_and_save(case):
    """From the title with an empty data folder: start, the game scene, the bucket's close-up,
    the bucket picked up, the window closed; the save read back; a second start finds the
    bucket in the bar and gone from the floor."""
    shots = case.headless("""
wait 1.5
screenshot title.png
tap btnStart
wait 1.5
screenshot wall0.png
tap objBtnUP_baket
wait 0.5
screenshot closeup.png
tap objBtnGet_backet01
wait 0.5
screenshot picked.png
restart
wait 1.5
tap btnStart
wait 1.5
screenshot restored.png
""")
    data = tempfile.mkdtemp(dir=case.workdir, prefix="data-")
    game = case.start(data)
    title = case.see(game, shots["title"], "the title")
    game.click(*START)
    wall0 = case.see(game, shots["wall0"], "the game scene's first wall")
    expect(wall0.similarity(title) < 0.5, "the game scene looks like the title")
    game.click(*BUCKET_ON_WALL)
    case.see(game, shots["closeup"], "the bucket's close-up")
    game.click(*BUCKET_PICKUP)
    picked = case.see(game, shots["picked"], "the bucket in the item panel")
    expect(picked.similarity(wall0, box=SLOT0) < 0.9, "the bar's first slot looks as empty as before the pickup")
    status = game.quit()
    expect(status == 0, f"witchroom ended with status {status} when its window was closed:\n" + game.output())

    db = os.path.join(data, "progress.db")
    expect(os.path.exists(db), f"no save at {db}")
    check = case.sql(db, "PRAGMA integrity_check")
    expect(check == "ok", f"the save is damaged: {check}")
    rows = case.sql(db, "SELECT key, value FROM progress ORDER BY key")
    expect(rows == "item_backet01|1", f"the save holds {rows.splitlines()!r}, expected item_backet01 = 1 alone")

    game = case.start(data)
    case.see(game, shots["title"], "the title on the second start")
    game.click(*START)
    restored = case.see(game, shots["restored"], "the game scene restored")
    expect(restored.similarity(wall0, box=BUCKET_ON_FLOOR) < 0.9, "the bucket is still on the floor after a restart")
    expect(restored.similarity(picked, box=SLOT0) > 0.95, "the bar's first slot lost the bucket after a restart")
    status = game.quit()
    expect(status == 0, f"witchroom ended with status {status} on the second close:\n" + game.output())


def escape(case):
    """Escape closes the close-up that is open."""
    shots = case.headless("""
wait 1.5
screenshot title.png
tap btnStart
wait 1.5
screenshot wall0.png
tap objBtnUP_baket
wait 0.5
screenshot closeup.png
""")
    game = case.start(tempfile.mkdtemp(dir=case.workdir, prefix="data-"))
    case.see(game, shots["title"], "the title")
    game.click(*START)
    case.see(game, shots["wall0"], "the game scene's first wall")
    game.click(*BUCKET_ON_WALL)
    case.see(game, shots["closeup"], "the bucket's close-up")
    game.key("Escape")
    case.see(game, shots["wall0"], "the first wall again after Escape")


def resize(case):
    """A window resized to a tall phone's shape shows the wall it showed, laid out as a fresh
    start at that size lays it out; a slide there ends exactly on the next wall."""
    turns = """
wait 1.5
screenshot title.png
tap btnStart
wait 1.5
screenshot wall0.png
tap objBtnR
wait 1
screenshot wall3.png
tap objBtnR
wait 1
screenshot wall2.png
"""
    small = case.headless(turns)
    tall = case.headless(turns, screen=f"{TALL[0]}x{TALL[1]}")
    game = case.start(tempfile.mkdtemp(dir=case.workdir, prefix="data-"))
    case.see(game, small["title"], "the title")
    game.click(*START)
    case.see(game, small["wall0"], "the game scene's first wall")
    game.click(*TURN_RIGHT)
    case.see(game, small["wall3"], "wall 3 before the resize")
    game.resize(*TALL)
    case.see(game, tall["wall3"], "wall 3 in the tall window")
    game.click(*TALL_TURN_RIGHT)
    # A slide that stopped a pixel short would match about 97% of it.
    case.see(game, tall["wall2"], "wall 2 after a slide in the tall window", share=0.999)


WENT_AWAY = "<color=red>バックグラウンド行った</color>"
CAME_BACK = "<color=red>復帰した</color>"
AD_LOADED = "HandleInterstitialLoaded event received"
AD_CLOSED = "HandleInterstitialClosed event received"
AD_CLOSE = (486, 54)  # the interstitial's close button, shown a second after the ad
AD_CLOSE_BOX = (456, 24, 60, 60)
WALLS_STARTED = "画面横サイズ: 540"  # the wall carousel's first line when the game scene starts
CANDLE = (220, 410, 100, 150)  # the candle of the title's cover


def background(case):
    """A minimised window is the app in the background; when it is restored, the interstitial
    shows, and its close button brings the title back."""
    shots = case.headless("""
wait 1.5
screenshot title.png
background
foreground
wait 2
screenshot interstitial.png
ad-close
wait 0.5
screenshot closed.png
""")
    game = case.start(tempfile.mkdtemp(dir=case.workdir, prefix="data-"))
    case.see(game, shots["title"], "the title")
    wait_for("the interstitial loaded", lambda: game.logged(AD_LOADED))
    game.minimise()
    wait_for("the game in the background", lambda: game.logged(WENT_AWAY))
    game.restore()
    wait_for("the game back from the background", lambda: game.logged(CAME_BACK))
    case.see(game, shots["interstitial"], "the interstitial and its close button", box=AD_CLOSE_BOX)
    game.click(*AD_CLOSE)
    case.see(game, shots["closed"], "the title after the interstitial")
    wait_for("the interstitial's close reported", lambda: game.logged(AD_CLOSED))


def start_awake(case):
    """A window that opens is not a return from the background: the title shows no wait
    panel and asks for no interstitial however the window manager takes the new window."""
    shots = case.headless("""
wait 1.5
screenshot title.png
""")
    game = case.start(tempfile.mkdtemp(dir=case.workdir, prefix="data-"))
    case.see(game, shots["title"], "the title")
    wait_for("the interstitial loaded", lambda: game.logged(AD_LOADED))
    expect(not game.logged(WENT_AWAY), "the game went to the background as its window opened:\n" + game.output())


def background_clock(case):
    """The game sleeps while its window is minimised: with the start tapped on the title and the
    window minimised during the title's second, the game scene loads only after the return."""
    shots = case.headless("""
wait 1.5
screenshot title.png
tap btnStart
wait 0.1
screenshot cover.png
""")
    for _ in range(3):
        game = case.start(tempfile.mkdtemp(dir=case.workdir, prefix="data-"))
        case.see(game, shots["title"], "the title")
        game.click(*START)
        # A tap that has not landed when the window goes away never lands, so the cover
        # (the title's candle) has to show first.
        wait_for("the title's cover", lambda: game.capture().similarity(shots["cover"], CANDLE) > 0.99)
        game.minimise()
        wait_for("the game in the background", lambda: game.logged(WENT_AWAY))
        if not game.logged(WALLS_STARTED):
            break
        game.stop()  # too slow: the second was over before the window went
    else:
        raise Failure("three times the window could not be minimised within the title's second")
    time.sleep(2)  # away for twice the title's second
    expect(not game.logged(WALLS_STARTED), "the game scene started while the window was minimised:\n" + game.output())
    game.restore()
    wait_for("the game back from the background", lambda: game.logged(CAME_BACK))
    wait_for("the game scene after the return", lambda: game.logged(WALLS_STARTED))


XC_HAND2, XC_LEFT_PTR = 60, 68  # the X cursor font's hand and arrow
FLOOR = (100, 700)  # the floorboards of wall 0: nothing to tap


def pointer(case):
    """In the window the mouse pointer is a hand over a spot a tap acts on, the arrow elsewhere."""
    shots = case.headless("""
wait 1.5
screenshot title.png
tap btnStart
wait 1.5
screenshot wall0.png
""")
    game = case.start(tempfile.mkdtemp(dir=case.workdir, prefix="data-"))
    hand, arrow = case.display.reference_cursor(XC_HAND2), case.display.reference_cursor(XC_LEFT_PTR)
    expect(hand != arrow, "the X server draws the hand and the arrow alike")
    case.see(game, shots["title"], "the title")
    game.click(*START)
    case.see(game, shots["wall0"], "the game scene's first wall")
    game.point(*BUCKET_ON_WALL)
    wait_for("a hand over the bucket", lambda: case.display.cursor() == hand)
    game.point(*FLOOR)
    wait_for("the arrow over the floor", lambda: case.display.cursor() == arrow)


CASES = {
    "play-and-save": play_and_save,
    "escape": escape,
    "resize": resize,
    "pointer": pointer,
    "background": background,
    "background-clock": background_clock,
    "start-awake": start_awake,
}


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in CASES:
        print(f"usage: {sys.argv[0]} WITCHROOM CASE   (CASE: {', '.join(CASES)})", file=sys.stderr)
        return 2
    witchroom, name = os.path.abspath(sys.argv[1]), sys.argv[2]
    workdir = tempfile.mkdtemp(prefix=f"witchroom-window-{name}.")
    case = Case(witchroom, workdir)
    try:
        CASES[name](case)
    except Skip as reason:
        shutil.rmtree(workdir, ignore_errors=True)
        print(f"SKIP {name}: {reason}")
        return SKIP
    except Failure as failure:
        print(f"FAILED {name}: {failure}\n(captures and logs kept in {workdir})", file=sys.stderr)
        return 1
    except Exception:
        traceback.print_exc()
        print(f"FAILED {name} (captures and logs kept in {workdir})", file=sys.stderr)
        return 1
    finally:
        case.close()
    shutil.rmtree(workdir, ignore_errors=True)
    print(f"passed {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
