"""Headless chromium driven over its DevTools protocol, for the playground's test.

Chromium is the one on PATH (chromium, chromium-browser) unless GM720_CHROMIUM names it. It
runs with a fresh profile, without network services of its own, and without its sandbox
only when this runs as root, where the sandbox cannot start.
"""
import base64
import json
import os
import shutil
import subprocess
import tempfile
import time
import urllib.request

import websocket


class BrowserError(Exception):
    pass


def FindChromium():
    named = os.environ.get('GM720_CHROMIUM')
    if named:
        return named
    for name in ('chromium', 'chromium-browser'):
        found = shutil.which(name)
        if found:
            return found
    raise BrowserError('no chromium on PATH; set GM720_CHROMIUM')


class Browser:
    """One page of one headless chromium; `Call` sends a command and returns its result."""

    def __init__(self, chromium=None, width=1500, height=1000):
        self.profile = tempfile.mkdtemp(prefix='gm720-chromium-')
        args = [chromium or FindChromium(), '--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                f'--user-data-dir={self.profile}', '--remote-debugging-port=0', f'--window-size={width},{height}']
        if os.geteuid() == 0:
            args.append('--no-sandbox')
        self.process = subprocess.Popen(args + ['about:blank'], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.port = self._WaitForPort()
        self.socket = websocket.create_connection(self._PageSocket(), timeout=120, suppress_origin=True)
        self.nextId = 1
        self.events = []
        self.problems = []  # uncaught exceptions and console errors of the page
        self.Call('Runtime.enable')
        self.Call('Page.enable')

    def _WaitForPort(self):
        path = os.path.join(self.profile, 'DevToolsActivePort')
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise BrowserError(f'chromium exited with status {self.process.returncode}')
            if os.path.exists(path):
                with open(path) as f:
                    lines = f.read().split('\n')
                if len(lines) >= 2 and lines[0].isdigit():
                    return int(lines[0])
            time.sleep(0.05)
        raise BrowserError('chromium did not open its DevTools port')

    def _PageSocket(self):
        with urllib.request.urlopen(f'http://127.0.0.1:{self.port}/json/list', timeout=30) as reply:
            targets = json.load(reply)
        for t in targets:
            if t.get('type') == 'page':
                return t['webSocketDebuggerUrl']
        raise BrowserError('chromium shows no page')

    def close(self):
        try:
            self.socket.close()
        finally:
            self.process.terminate()
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            shutil.rmtree(self.profile, ignore_errors=True)

    def _Note(self, event):
        method, params = event.get('method'), event.get('params', {})
        if method == 'Runtime.exceptionThrown':
            d = params['exceptionDetails']
            text = d.get('exception', {}).get('description') or d.get('text')
            self.problems.append(f'uncaught: {text}')
        elif method == 'Runtime.consoleAPICalled' and params.get('type') in ('error', 'assert'):
            self.problems.append('console: ' + ' '.join(str(a.get('value', a.get('description')))
                                                         for a in params.get('args', [])))
        self.events.append(event)
        del self.events[:-200]

    def Call(self, method, **params):
        id_ = self.nextId
        self.nextId += 1
        self.socket.send(json.dumps({'id': id_, 'method': method, 'params': params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get('id') == id_:
                if 'error' in message:
                    raise BrowserError(f'{method}: {message["error"]}')
                return message.get('result', {})
            if 'method' in message:
                self._Note(message)

    def Evaluate(self, expression, timeout=60):
        """The value of a JavaScript expression in the page; a promise is awaited."""
        wrapped = (f'Promise.race([Promise.resolve(({expression})), new Promise((_, reject) => '
                   f'setTimeout(() => reject(new Error("no answer in {timeout} s")), {timeout * 1000}))])')
        result = self.Call('Runtime.evaluate', expression=wrapped, awaitPromise=True, returnByValue=True)
        if 'exceptionDetails' in result:
            d = result['exceptionDetails']
            raise BrowserError(f'{expression[:80]}: ' + (d.get('exception', {}).get('description') or d.get('text')))
        return result['result'].get('value')

    def Open(self, url):
        """Loads `url` afresh (even when only its fragment differs) and waits for its load event."""
        for target in ('about:blank', url):
            self.Call('Page.navigate', url=target)
            deadline = time.monotonic() + 60
            while self.Evaluate('document.readyState') != 'complete' or \
                    self.Evaluate('location.href') != target:
                if time.monotonic() > deadline:
                    raise BrowserError(f'{target} did not load')
                time.sleep(0.02)

    def MouseMove(self, x, y):
        self.Call('Input.dispatchMouseEvent', type='mouseMoved', x=x, y=y)

    def Click(self, x, y):
        for kind in ('mousePressed', 'mouseReleased'):
            self.Call('Input.dispatchMouseEvent', type=kind, x=x, y=y, button='left', clickCount=1)

    def Type(self, text):
        self.Call('Input.insertText', text=text)

    def Screenshot(self, path):
        data = self.Call('Page.captureScreenshot', format='png')['data']
        with open(path, 'wb') as f:
            f.write(base64.b64decode(data))
