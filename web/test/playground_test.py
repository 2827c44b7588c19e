#!/usr/bin/python3
"""The playground in a real browser, checked against the gm720 command.

Loads the page in headless chromium, from a file and from a static server on 127.0.0.1, and
checks that
  - the screen canvas is what `gm720 run --png` draws, for the demo and every example;
  - stepping to call k shows what the script cut after k's line draws, marks the pixels call
    k changed and highlights its line;
  - hovering a pixel names its value and the call and line that last changed it;
  - a script error shows at its line, as gm720 reports it;
  - the page's address carries the script and brings it back;
  - the PNG download is `gm720 run --png` with the same scale, aspect and palette;
and prints the median time from a change of the demo to its screen drawn: a figure to
watch, not a check.

usage: web/test/playground_test.py --page build/web --gm720 build/test/app/gm720
"""
import argparse
import base64
import functools
import glob
import http.server
import json
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import traceback

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True
from browser import Browser  # noqa: E402

WIDTH, HEIGHT = 720, 400
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))


def Base64Url(text, padded=False):
    encoded = base64.urlsafe_b64encode(text.encode('utf-8')).decode('ascii')
    return encoded if padded else encoded.rstrip('=')


def CutAfter(text, line):
    """The script's first `line` lines: what has run once the call on `line` has."""
    lines = text.split('\n')
    return '\n'.join(lines[:line]) + ('\n' if line > 0 else '')


class Gm720:
    """The gm720 command, as the reference of what a script draws."""

    def __init__(self, path):
        self.path = path
        self.dir = tempfile.mkdtemp(prefix='gm720-web-test-')
        self.count = 0

    def _Script(self, text):
        self.count += 1
        path = os.path.join(self.dir, f'script{self.count}.calls')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)
        return path

    @functools.lru_cache(maxsize=None)
    def Run(self, text, options=(), statuses=(0, 3)):
        """(RGB bytes of the --png, pixel values of the --pgm) of a run that must end with one
        of `statuses` (3: finished, with violations; 1: stopped at a line, as far as it got)."""
        script = self._Script(text)
        png, pgm = script + '.png', script + '.pgm'
        done = subprocess.run([self.path, 'run', script, '--png', png, '--pgm', pgm, *options],
                              capture_output=True, text=True)
        if done.returncode not in statuses:
            raise AssertionError(f'gm720 run failed ({done.returncode}): {done.stderr.strip()}')
        with Image.open(png) as image:
            rgb = image.convert('RGB').tobytes(), image.size
        return rgb, ReadPgm(pgm)

    def Error(self, text):
        """The error gm720 reports for a script, named as the page names it ("script")."""
        script = self._Script(text)
        done = subprocess.run([self.path, 'run', script, '-q'], capture_output=True, text=True)
        if done.returncode != 1:
            raise AssertionError(f'gm720 run gave {done.returncode}, not a script error')
        return done.stderr.strip().replace(script, 'script', 1)

    def Summary(self, text):
        """gm720 run's summary line, named as the page names the script."""
        script = self._Script(text)
        done = subprocess.run([self.path, 'run', script], capture_output=True, text=True)
        return done.stderr.strip().split('\n')[-1].replace(script, 'script', 1)

    def Violations(self, text):
        """The findings the report of a run lists, each as "line N, Entry: text"."""
        script = self._Script(text)
        done = subprocess.run([self.path, 'run', script, '--report', '-'], capture_output=True, text=True)
        return [f"line {v['line']}, {v['entry']}: {v['text']}" for v in json.loads(done.stdout)['violations']]

    def ScreensAfterEveryCall(self, text, lines):
        """The pixel values after each call, from one run with an @pgm after each call's line."""
        out = []
        for number, line in enumerate(text.split('\n'), 1):
            out.append(line)
            if number in lines:
                out.append(f'@pgm {self.dir}/after-{number}.pgm')
        script = self._Script('\n'.join(out))
        done = subprocess.run([self.path, 'run', script], capture_output=True, text=True)
        if done.returncode not in (0, 3):
            raise AssertionError(f'gm720 run failed: {done.stderr.strip()}')
        return {line: ReadPgm(f'{self.dir}/after-{line}.pgm') for line in lines}

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def ReadPgm(path):
    with open(path, 'rb') as f:
        data = f.read()
    header = data.split(maxsplit=4)  # P5, width, height, maximum, pixels
    if header[:4] != [b'P5', b'720', b'400', b'3']:
        raise AssertionError(f'{path} is not a 720 x 400 PGM of values 0 to 3')
    return data[-WIDTH * HEIGHT:]


def Differ(got, want, width, what):
    """None when two RGB images agree, else where they first differ."""
    if got == want:
        return None
    if len(got) != len(want):
        return f'{what}: {len(got) // 3} pixels on the page, {len(want) // 3} from gm720'
    wrong = [i for i in range(0, len(got), 3) if got[i:i + 3] != want[i:i + 3]]
    i = wrong[0]
    return (f'{what}: {len(wrong)} pixels differ, the first at ({i // 3 % width}, {i // 3 // width}): '
            f'page {got[i:i + 3].hex()}, gm720 {want[i:i + 3].hex()}')


READ_CANVAS = '''(() => {
  const c = document.getElementById(%r);
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const keep = %s;
  const out = new Uint8Array(d.length / 4 * keep.length);
  for (let i = 0, j = 0; i < d.length; i += 4) for (const k of keep) out[j++] = d[i + k];
  let s = '';
  for (let i = 0; i < out.length; i += 0x8000) s += String.fromCharCode.apply(null, out.subarray(i, i + 0x8000));
  return {width: c.width, height: c.height, data: btoa(s)};
})()'''


class Page:
    """The playground in the browser, as the checks use it."""

    def __init__(self, browser):
        self.b = browser

    def Open(self, url):
        self.b.Open(url)
        self.Idle()

    def Idle(self):
        return self.b.Evaluate('playground.idle()')

    def Js(self, expression):
        return self.b.Evaluate(expression)

    def Canvas(self, canvas='screen', channels=(0, 1, 2)):
        c = self.Js(READ_CANVAS % (canvas, list(channels)))
        return base64.b64decode(c['data']), (c['width'], c['height'])

    def SetScript(self, text):
        self.Js(f'playground.editor.setValue({JsString(text)})')
        self.Idle()

    def Script(self):
        return self.Js('playground.editor.getValue()')

    def Calls(self):
        return self.Js('playground.calls')

    def Choose(self, select, value):
        self.Js(f'(() => {{ const s = document.getElementById({select!r}); s.value = {JsString(value)}; '
                f's.dispatchEvent(new Event("change")); return 1; }})()')

    def Center(self, selector):
        r = self.Js(f'(() => {{ const r = document.querySelector({selector!r}).getBoundingClientRect(); '
                    f'return [r.left + r.width / 2, r.top + r.height / 2]; }})()')
        return r

    def ClickCall(self, k):
        self.Js(f'playground.revealCall({k})')
        self.b.Click(*self.Center(f'#calls-rows [data-call="{k}"]'))

    def SlideTo(self, k):
        self.Js(f'(() => {{ const s = document.getElementById("step"); s.value = {k}; '
                f's.dispatchEvent(new Event("input")); return 1; }})()')

    def Hover(self, x, y):
        """Points at screen pixel (x, y) with the mouse and returns what the page says of it."""
        left, top, width, height = self.Js(
            '(() => { const r = document.getElementById("screen-stack").getBoundingClientRect(); '
            'return [r.left, r.top, r.width, r.height]; })()')
        self.b.MouseMove(left + (x + 0.5) * width / WIDTH, top + (y + 0.5) * height / HEIGHT)
        return self.Js('(() => { const d = document.getElementById("hover").dataset; '
                       'return {x: +d.x, y: +d.y, value: +d.value, call: +d.call, line: d.line}; })()')

    def HighlightedLines(self):
        return self.Js('(() => { const cm = playground.editor, out = []; '
                       'for (let i = 0; i < cm.lineCount(); ++i) '
                       '  if ((cm.lineInfo(i).bgClass || "").includes("gm720-call-line")) out.push(i + 1); '
                       'return out; })()')


def JsString(text):
    return json.dumps(text)


class Checks:
    def __init__(self, page, gm720, page_dir, server, loading_screenshot=None):
        self.page = page
        self.loading_screenshot = loading_screenshot
        self.gm720 = gm720
        self.file_url = 'file://' + os.path.join(os.path.abspath(page_dir), 'index.html')
        self.http_url = f'http://127.0.0.1:{server.server_address[1]}/index.html'
        self.examples = {os.path.splitext(os.path.basename(p))[0]: open(p, encoding='utf-8').read()
                         for p in sorted(glob.glob(os.path.join(ROOT, 'examples', '*.calls')))}

    def ScreenIs(self, text, what, options=(), statuses=(0, 3)):
        (want, _), _ = self.gm720.Run(text, options, statuses)
        got, size = self.page.Canvas()
        assert size == (WIDTH, HEIGHT), f'{what}: the canvas is {size}, not 720 x 400'
        problem = Differ(got, want, WIDTH, what)
        assert problem is None, problem

    def test_demo_and_every_example_draw_as_gm720_does(self):
        self.page.Open(self.file_url)  # from a file, and with no script in the address: the demo
        assert self.page.Script() == self.examples['demo'], 'the page does not open on examples/demo.calls'
        self.ScreenIs(self.examples['demo'], 'demo from a file')
        listed = self.page.Js('[...document.getElementById("example").options].map((o) => o.value).filter(Boolean)')
        assert listed == list(self.examples), f'the example menu lists {listed}, examples/ holds {list(self.examples)}'
        for name, text in self.examples.items():
            self.page.Choose('example', name)
            self.page.Idle()
            assert self.page.Script() == text, f'the menu\'s {name} is not examples/{name}.calls'
            self.ScreenIs(text, f'example {name}')
        self.page.Open(f'{self.http_url}#calls={Base64Url(self.examples["hello"])}')
        self.ScreenIs(self.examples['hello'], 'hello from the server')

    def test_stepping_to_a_call_shows_the_script_cut_after_it(self):
        print('      stepping to calls of every example, each against gm720 run of the script cut after it '
              '(about 45 s)', flush=True)
        self.page.Open(self.http_url)
        for name, text in self.examples.items():
            self.page.SetScript(text)
            calls = self.page.Calls()
            last = len(calls) - 1
            if last <= 20:
                steps = list(range(last + 1))
            else:
                steps = sorted({0, 1, 2, last - 1, last, *random.Random(name).sample(range(3, last - 1), 12)})
            for n, k in enumerate(steps):
                # By clicking the call in the list and by the slider, in turns.
                if n % 2:
                    self.page.SlideTo(k)
                else:
                    self.page.ClickCall(k)
                assert self.page.Js('playground.step') == k, f'{name}: stepping to call {k} left the page at another'
                line = calls[k]['line']
                cut = CutAfter(text, line)
                self.ScreenIs(cut, f'{name}, call {k} (line {line}, {calls[k]["entry"]})')
                want_lines = [line] if line > 0 else []
                assert self.page.HighlightedLines() == want_lines, \
                    f'{name}, call {k}: lines {self.page.HighlightedLines()} highlighted, not {want_lines}'
                # The pixels marked as changed are those the call changed.
                _, after = self.gm720.Run(cut)
                before = self.gm720.Run(CutAfter(text, calls[k - 1]['line']))[1] if k > 0 else bytes(WIDTH * HEIGHT)
                want = {i for i in range(WIDTH * HEIGHT) if after[i] != before[i]}
                alpha, _ = self.page.Canvas('changes', channels=(3,))
                got = {i for i, a in enumerate(alpha) if a}
                assert got == want, (f'{name}, call {k}: {len(got)} pixels marked as changed, {len(want)} changed; '
                                     f'first wrong at {min(got ^ want) % WIDTH, min(got ^ want) // WIDTH}')

    def test_hovering_names_the_call_that_last_changed_a_pixel(self):
        self.page.Open(self.http_url)
        for name in ('hello', 'demo'):
            text = self.examples[name]
            self.page.SetScript(text)
            calls = self.page.Calls()
            lines = {c['line'] for c in calls if c['line'] > 0}
            after = self.gm720.ScreensAfterEveryCall(text, lines)
            screens = [after[c['line']] if c['line'] > 0 else bytes(WIDTH * HEIGHT) for c in calls]

            def LastChange(pixel, step):
                for k in range(step, 0, -1):
                    if screens[k][pixel] != screens[k - 1][pixel]:
                        return k
                return 0 if screens[0][pixel] else -1

            rng = random.Random(name)
            middle = screens[len(screens) // 2]
            changed = [p for p in range(WIDTH * HEIGHT) if screens[-1][p] or middle[p]]
            for step, zoom in ((len(calls) - 1, '1'), (len(calls) * 2 // 3, '1'), (len(calls) - 1, '2')):
                self.page.Choose('zoom', zoom)
                self.page.SlideTo(step)
                pixels = rng.sample(changed, 25) + rng.sample(range(WIDTH * HEIGHT), 5)
                if zoom != '1':  # what a zoomed screen shows without scrolling
                    pixels = [p for p in pixels if p % WIDTH < 300 and p // WIDTH < 150] + [0, 5 * WIDTH + 7]
                for p in pixels:
                    x, y = p % WIDTH, p // WIDTH
                    said = self.page.Hover(x, y)
                    k = LastChange(p, step)
                    want = {'x': x, 'y': y, 'value': screens[step][p], 'call': k,
                            'line': str(calls[k]['line']) if k >= 0 else ''}
                    assert said == want, f'{name} at call {step}, zoom {zoom}: the page says {said}, gm720 gives {want}'
            self.page.Choose('zoom', '1')

    def test_an_error_shows_at_its_line(self):
        self.page.Open(self.http_url)
        for text, line in (('OpenGraphics out 4 out\nNoSuchEntry 1 2\nSetColor 4\n', 2),
                           ('OpenGraphics out 4 out\nSetColor 4\nFillRect 0 0 99 99\n@largest-free 65535\n', 4)):
            want = self.gm720.Error(text)
            self.page.SetScript(text)
            status = self.page.Js('document.getElementById("status").textContent')
            assert status == want, f'the page says {status!r}, gm720 {want!r}'
            marks = self.page.Js('''(() => { const cm = playground.editor, out = [];
                for (let i = 0; i < cm.lineCount(); ++i) {
                  const info = cm.lineInfo(i), mark = (info.gutterMarkers || {})['gm720-marks'];
                  if (mark) out.push([i + 1, mark.className, (info.widgets || []).map((w) => w.node.textContent)]);
                }
                return out; })()''')
            assert marks == [[line, 'gm720-mark error', [want]]], f'{want}: the editor marks {marks}'
        # A runtime error keeps what ran before it; fixing the script clears the marks.
        assert len(self.page.Calls()) == 4, f'{len(self.page.Calls())} calls shown before the error, not 4'
        self.page.SetScript('SetColor 4\n')
        assert self.page.Js('document.querySelectorAll(".gm720-mark, .gm720-line-message").length') == 0

    def test_a_script_that_stops_at_a_line_keeps_what_the_lines_before_it_drew(self):
        # As gm720 run does: the screen, the calls and their count as far as the script ran.
        # Each keystroke runs the script again, so a half-typed line must not blank the page.
        text = ('OpenGraphics out 4 out\nSetClipWindow 0 0 719 399\nSetColor 4\nDrawLine 10 20 200 90\n'
                'SetColr 4\nFillRect 0 0 719 399\n')
        self.page.Open(self.http_url)
        self.page.SetScript(text)
        self.ScreenIs(text, 'a script stopped at line 5', statuses=(1,))
        self.ScreenIs(CutAfter(text, 4), 'a script stopped at line 5, against its first 4 lines')
        calls = self.page.Calls()
        assert [c['line'] for c in calls] == [0, 1, 2, 3, 4], f'the page lists the calls {calls}'
        assert self.page.Js('document.getElementById("screen-stack").classList.contains("stale")') is False, \
            'the screen of the lines that ran is shown faded'
        status = self.page.Js('document.getElementById("status").textContent')
        assert status == self.gm720.Error(text), f'the page says {status!r}'
        summary = self.gm720.Summary(text)
        assert summary.startswith('script: 4 calls,') and summary.endswith('stopped at line 5'), summary
        label = self.page.Js('document.getElementById("step-label").textContent')
        assert label.startswith('call 4 of 4: line 4, DrawLine'), f'the slider says {label!r}'
        # Mended, it counts its calls as gm720 run does (not the DriverInit before line 1).
        mended = text.replace('SetColr', 'SetColor')
        self.page.SetScript(mended)
        status = self.page.Js('document.getElementById("status").textContent')
        calls = self.gm720.Summary(mended).split(': ')[1].split(',')[0]
        assert calls == '6 calls' and status == f'{calls}, 0 violations', \
            f'the page says {status!r}, gm720 run {calls!r}'

    def test_the_page_says_it_is_loading_until_the_first_run_shows(self):
        # The worker's answers are held until the page has been looked at: a page that loads
        # slowly must say so rather than show a black screen and empty lists.
        hold = self.page.b.Call('Page.addScriptToEvaluateOnNewDocument', source=HOLD_WORKER)['identifier']
        try:
            self.page.b.Open(self.http_url)
            time.sleep(0.3)  # time enough for the module to load and answer, were it not held
            state = self.page.Js(LOADING_STATE)
            assert state == {'loading': True, 'status': 'Loading the driver (its WebAssembly module) …',
                             'palette': ['loading…'], 'calls': 0, 'held': state['held']} and state['held'] > 0, \
                f'while the driver loads the page shows {state}'
            if self.loading_screenshot:
                self.page.b.Screenshot(self.loading_screenshot)
            self.page.Js('window.gm720ReleaseWorker()')
            self.page.Idle()
            state = self.page.Js(LOADING_STATE)
            calls = self.gm720.Summary(self.examples['demo']).split(': ')[1].split(',')[0]
            assert state['loading'] is False and state['status'] == f'{calls}, 0 violations' and \
                'cga0' in state['palette'] and state['calls'] > 0, f'once loaded the page shows {state}'
            self.ScreenIs(self.examples['demo'], 'the demo once loaded')
        finally:
            self.page.b.Call('Page.removeScriptToEvaluateOnNewDocument', identifier=hold)

    def test_violations_show_at_their_lines(self):
        text = 'OpenGraphics out 4 out\nSetColor 4\nGetScreenExtent ptr:0800:0100 out\nFillRect 0 0 9 9\n'
        want = self.gm720.Violations(text)
        assert want, 'gm720 finds nothing wrong with a write through a pointer into the host block'
        self.page.Open(self.http_url)
        self.page.SetScript(text)
        marks = self.page.Js('''(() => { const cm = playground.editor, out = [];
            for (let i = 0; i < cm.lineCount(); ++i) {
              const info = cm.lineInfo(i), mark = (info.gutterMarkers || {})['gm720-marks'];
              if (mark) out.push([i + 1, mark.className, (info.widgets || []).map((w) => w.node.textContent)]);
            }
            return out; })()''')
        assert marks == [[3, 'gm720-mark violation', want]], f'the editor marks {marks}, gm720 reports {want}'
        self.ScreenIs(text, 'a script with violations')

    def test_a_run_too_big_to_keep_every_screen_of_still_ends_on_its_own(self):
        # A dotted screen inverted whole, again and again: far more changed pixels than the
        # module keeps, so the later calls' screens are not kept.
        text = 'OpenGraphics out 4 out\nSetClipWindow 0 0 719 399\nSetColor 4\nDrawGrid 2\n' + \
            'InvertRect 0 0 719 399\n' * 300
        self.page.Open(self.http_url)
        self.page.SetScript(text)
        calls = self.page.Calls()
        kept = self.page.Js('playground.keptCalls')
        assert 10 < kept < len(calls), f'{kept} of {len(calls)} calls kept'
        self.ScreenIs(text, 'the last call of a run too big to keep')
        self.page.SlideTo(kept - 1)
        self.ScreenIs(CutAfter(text, calls[kept - 1]['line']), f'call {kept - 1}, the last kept')

    def test_a_board_dropped_on_the_page_is_converted_as_gm720_board_does(self):
        boards = os.path.join(ROOT, 'examples', 'boards')
        files = {name: open(os.path.join(boards, name), encoding='utf-8').read()
                 for name in ('blinker.gbr', 'blinker.drl')}

        def Converted(*options):
            r = subprocess.run([os.path.abspath(self.gm720.path), 'board', 'blinker.gbr', '--drill', 'blinker.drl', *options,
                                '-o', '-'], cwd=boards, capture_output=True, text=True, check=True)
            return r.stdout

        self.page.Open(self.http_url)
        self.page.Js('(() => { const t = new DataTransfer(); ' +
                     ''.join(f't.items.add(new File([{JsString(text)}], {JsString(name)})); '
                             for name, text in files.items()) +
                     'document.dispatchEvent(new DragEvent("drop", {dataTransfer: t, bubbles: true})); })()')
        for _ in range(100):
            if self.page.Script().startswith('# A board converted'):
                break
            time.sleep(0.05)
        self.page.Idle()
        script = self.page.Script()
        assert script == Converted(), 'the dropped board is not what gm720 board converts'
        self.ScreenIs(script, 'the dropped board')
        # The wheel over the screen zooms about the pointer: the dpi and origin the header
        # gives convert to the same script with gm720 board.
        x, y = self.page.Center('#screen')
        self.page.Js(f'document.getElementById("screen-stack").dispatchEvent(new WheelEvent("wheel", '
                     f'{{deltaY: -100, clientX: {x}, clientY: {y}, bubbles: true, cancelable: true}}))')
        for _ in range(100):
            if self.page.Script() != script:
                break
            time.sleep(0.05)
        self.page.Idle()
        zoomed = self.page.Script()
        m = re.search(r'--dpi (\S+) --origin (\S+) --zoom', zoomed)
        assert m and m.group(1) == '443', f'the wheel gave {m and m.group(1)} dpi, not 354 x 1.25'
        assert zoomed == Converted('--dpi', m.group(1), '--origin', m.group(2)), \
            'the zoomed board is not what gm720 board converts at its dpi and origin'
        self.ScreenIs(zoomed, 'the zoomed board')

    def test_the_address_carries_the_script(self):
        self.page.Open(self.http_url)
        self.page.Js('(() => { const cm = playground.editor; cm.focus(); '
                     'cm.setCursor({line: cm.lineCount(), ch: 0}); return 1; })()')
        self.page.b.Type('\nSetColor 4\nFillRect 100 100 300 150  # typed ü\n')
        self.page.Idle()
        typed = self.page.Script()
        assert typed.endswith('FillRect 100 100 300 150  # typed ü\n'), 'the typing did not reach the editor'
        url = self.page.Js('location.href')
        assert url == f'{self.http_url}#calls={Base64Url(typed)}', 'the address does not hold the edited script'
        for address in (url, f'{self.http_url}#calls={Base64Url(typed, padded=True)}'):
            self.page.Open(address)
            assert self.page.Script() == typed, f'{address[:60]}...: the script did not come back'
            self.ScreenIs(typed, 'the script from its address')

    def test_the_png_download_is_what_gm720_writes(self):
        downloads = tempfile.mkdtemp(prefix='gm720-downloads-')
        try:
            self.page.b.Call('Browser.setDownloadBehavior', behavior='allow', downloadPath=downloads)
            self.page.Open(f'{self.http_url}#calls={Base64Url(self.examples["hello"])}')
            self.page.Choose('palette', 'gray')
            self.page.Choose('zoom', '2')
            self.page.Js('(() => { const a = document.getElementById("aspect"); a.checked = true; '
                         'a.dispatchEvent(new Event("change")); return 1; })()')
            self.page.b.Click(*self.page.Center('#download'))
            deadline = time.monotonic() + 30
            while not [f for f in os.listdir(downloads) if f.endswith('.png')]:
                assert time.monotonic() < deadline, 'no PNG was downloaded'
                time.sleep(0.05)
            time.sleep(0.2)
            name = [f for f in os.listdir(downloads) if f.endswith('.png')][0]
            with Image.open(os.path.join(downloads, name)) as image:
                got, size = image.convert('RGB').tobytes(), image.size
            (want, want_size), _ = self.gm720.Run(self.examples['hello'], ('--scale', '2', '--aspect', '--palette', 'gray'))
            assert size == want_size, f'the download is {size}, gm720 writes {want_size}'
            problem = Differ(got, want, size[0], 'the download')
            assert problem is None, problem
            assert self.page.Canvas()[1] == (WIDTH, HEIGHT), 'zoomed, the screen canvas is no longer 720 x 400'
        finally:
            shutil.rmtree(downloads, ignore_errors=True)


# Holds every message of the page's workers until window.gm720ReleaseWorker() (run before the
# page's own scripts, so that its worker is one of these).
HOLD_WORKER = '''(() => {
  const held = [];
  let release = null;
  window.gm720HeldMessages = () => held.length;
  window.gm720ReleaseWorker = () => { const waiting = held.splice(0); release = true; waiting.forEach((f) => f()); };
  window.Worker = class extends window.Worker {
    constructor(...args) {
      super(...args);
      super.onmessage = (event) => {
        const deliver = () => this.handler && this.handler(event);
        if (release) deliver(); else held.push(deliver);
      };
    }
    set onmessage(f) { this.handler = f; }
    get onmessage() { return this.handler; }
  };
})()'''

LOADING_STATE = '''(() => ({
  loading: getComputedStyle(document.getElementById('loading')).display !== 'none',
  status: document.getElementById('status').textContent,
  palette: [...document.getElementById('palette').options].map((o) => o.textContent),
  calls: playground.calls.length,
  held: window.gm720HeldMessages ? window.gm720HeldMessages() : -1,
}))()'''


def RerunFigure(page, url, runs=60, warmup=10):
    """Median, lowest and highest ms from a change of the demo to its screen drawn, and the
    module's own median (parsing, running and reporting, in the worker)."""
    page.Open(url)
    times = page.Js(f'(async () => {{ const t = []; for (let i = 0; i < {runs}; ++i) '
                    f't.push([await playground.rerun(), playground.runMs]); return t; }})()')[warmup:]
    shown = [t for t, _ in times]
    return statistics.median(shown), min(shown), max(shown), statistics.median(m for _, m in times), len(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--page', default=os.path.join(ROOT, 'build', 'web'), help='the built page (index.html)')
    parser.add_argument('--gm720', required=True, help='the gm720 command to compare with')
    parser.add_argument('--screenshot', help='also write a screenshot of the page with the demo to this PNG')
    parser.add_argument('-k', dest='only', default='', help='run only the checks whose names hold this')
    parser.add_argument('--loading-screenshot', help='write a screenshot of the page still loading to this PNG')
    args = parser.parse_args()

    handler = functools.partial(QuietHandler, directory=args.page)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    browser = Browser()
    gm720 = Gm720(args.gm720)
    page = Page(browser)
    checks = Checks(page, gm720, args.page, server, args.loading_screenshot)
    passed = failed = 0
    try:
        for name in sorted(n for n in dir(Checks) if n.startswith('test_') and args.only in n):
            started = time.monotonic()
            try:
                getattr(checks, name)()
                if browser.problems:
                    raise AssertionError('the page reported: ' + '; '.join(browser.problems))
                passed += 1
                print(f'ok    {name} ({time.monotonic() - started:.1f} s)', flush=True)
            except Exception as e:  # noqa: BLE001 - every failure is reported and counted
                failed += 1
                detail = str(e) if isinstance(e, AssertionError) else traceback.format_exc()
                print(f'FAIL  {name}: {detail}', flush=True)
            browser.problems.clear()
        median, low, high, module, count = RerunFigure(page, checks.http_url)
        print(f'demo re-run and redraw in the browser: median {median:.1f} ms over {count} runs '
              f'(from {low:.1f} to {high:.1f} ms; the module\'s run {module:.1f} ms of it)', flush=True)
        if args.screenshot:  # the README's: the demo stepped to call 150, a pixel it drew pointed at
            page.Open(checks.http_url)
            for _ in range(8):  # warm, so that the header shows a usual time
                page.Js('playground.rerun()')
            page.SlideTo(150)
            page.Js('playground.revealCall(150)')
            pixel = page.Js('page.result.replay.owner.indexOf(150)')
            page.Hover(pixel % WIDTH, pixel // WIDTH)
            browser.Screenshot(args.screenshot)
    finally:
        browser.close()
        gm720.close()
        server.shutdown()
    print(f'{passed} passed, {failed} failed')
    return 1 if failed else 0


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        pass


if __name__ == '__main__':
    sys.exit(main())
