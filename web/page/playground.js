'use strict';
// The playground page. The script in the editor runs in the worker (worker-bundle.js) on
// every change; what comes back is the run's report and, per call, the pixels it changed
// and the port writes it made. From those the page shows the screen just after any call,
// which call last changed a pixel, and the script's errors and findings at their lines.
//
// Two things outside tests and links rely on: the page's address #calls=BASE64URL (the
// script's UTF-8 bytes, RFC 4648 section 5, padding optional) and the canvas #screen, 720 x
// 400 canvas pixels, one a screen pixel, in the palette chosen (cga0 unless changed).

const kWidth = 720;
const kHeight = 400;
const kAspectHeight = 540;  // 400 rows shown at 4:3 on a 720-pixel width
const kPixels = kWidth * kHeight;
const kChangeColor = 0xd0ff00ff;  // opaque-ish magenta, as ImageData's little-endian ABGR
const kRestartAfterMs = 250;      // a run still busy this long is abandoned for the newest text

const $ = (id) => document.getElementById(id);

// --- The script in the page's address ----------------------------------------------------

function EncodeScript(text) {
  let binary = '';
  for (const b of new TextEncoder().encode(text)) binary += String.fromCharCode(b);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// The script of a #calls= address, or null when the address holds none or a broken one.
function DecodeScript(hash) {
  const match = /^#calls=([A-Za-z0-9_-]*)(={0,2})$/.exec(hash);
  if (!match || match[1].length % 4 === 1) return null;
  const base64 = match[1].replace(/-/g, '+').replace(/_/g, '/');
  const binary = atob(base64 + '='.repeat((4 - base64.length % 4) % 4));
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  try {
    return new TextDecoder('utf-8', {fatal: true}).decode(bytes);
  } catch (e) {
    return null;
  }
}

// --- The worker ----------------------------------------------------------------------------

// Runs texts in the worker one at a time. While one runs, only the newest text waits; a run
// that takes too long is given up by starting a fresh worker, so typing never waits for it.
class Runner {
  constructor(onReady, onResult) {
    const source = gm720PlaygroundWorker.toString() + '\ngm720PlaygroundWorker();\n';
    this.url = URL.createObjectURL(new Blob([source], {type: 'text/javascript'}));
    this.onReady = onReady;
    this.onResult = onResult;
    this.nextId = 1;
    this.Start();
  }

  Start() {
    if (this.worker) this.worker.terminate();
    for (const resolve of (this.conversions || new Map()).values()) resolve({error: 'the driver\'s module stopped'});
    this.conversions = new Map();
    this.worker = new Worker(this.url);
    this.ready = false;
    this.busy = null;  // {id, text, since}
    this.worker.onmessage = (event) => this.Message(event.data);
  }

  Run(text) {
    this.waiting = {text, since: performance.now()};
    if (this.busy && performance.now() - this.busy.since > kRestartAfterMs) this.Start();
    this.Next();
  }

  Next() {
    if (!this.ready || this.busy || !this.waiting) return;
    this.busy = {id: this.nextId++, ...this.waiting};
    this.waiting = null;
    this.worker.postMessage({type: 'run', id: this.busy.id, text: this.busy.text});
  }

  // Board files converted in the worker: resolves with {error, script, dpi, origin, zoom}.
  Convert(request) {
    const id = this.nextId++;
    return new Promise((resolve) => {
      this.conversions.set(id, resolve);
      this.worker.postMessage({type: 'board', id, request});
    });
  }

  Message(message) {
    if (message.type === 'board') {
      const resolve = this.conversions.get(message.id);
      if (resolve) this.conversions.delete(message.id), resolve(message.board);
      return;
    }
    if (message.type === 'ready') {
      this.ready = true;
      this.onReady(message.reference);
    } else if (this.busy && message.id === this.busy.id) {
      const done = this.busy;
      this.busy = null;
      if (message.type === 'failed') this.Start();
      // A newer text is waiting: showing this one would only flash by.
      if (!this.waiting) this.onResult(message, done);
    }
    this.Next();
  }
}

// --- One run, as the page keeps it ----------------------------------------------------------

// The screen and the owner of every pixel just after call `step`, replayed from the runs of
// pixels each call changed (pixel << 12 | (count - 1) << 2 | value). Past the calls the
// module kept, only the screen the run left is known.
// Each run takes over the previous run's screen and owners rather than making its own.
class Replay {
  constructor(arrays, previous) {
    this.runs = arrays.runs;
    this.callEnds = arrays.callEnds;
    this.finalScreen = arrays.screen;
    this.screen = previous ? previous.screen : new Uint8Array(kPixels);
    this.owner = previous ? previous.owner : new Int32Array(kPixels);
    this.Reset();
  }

  get kept() { return this.callEnds.length; }

  CallStart(call) { return call > 0 ? this.callEnds[call - 1] : 0; }

  // Calls `visit(pixel, value)` for every pixel call `call` changed.
  Changes(call, visit) {
    if (call >= this.kept) return;
    for (let i = this.CallStart(call), end = this.callEnds[call]; i < end; ++i) {
      const run = this.runs[i];
      const first = run >>> 12, value = run & 3;
      for (let p = first, last = first + ((run >>> 2) & 1023); p <= last; ++p) visit(p, value);
    }
  }

  Reset() {
    this.screen.fill(0);
    this.owner.fill(-1);
    this.step = -1;  // the call replayed up to; -1 is the screen before any call
  }

  To(step) {
    if (step < this.step || this.step >= this.kept) this.Reset();
    const {screen, owner} = this;
    for (let call = this.step + 1; call <= Math.min(step, this.kept - 1); ++call) {
      this.Changes(call, (p, value) => {
        screen[p] = value;
        owner[p] = call;
      });
    }
    this.step = step;
    if (step >= this.kept) screen.set(this.finalScreen);
  }
}

// --- The page --------------------------------------------------------------------------------

const page = {
  editor: null,
  runner: null,
  reference: null,
  palettes: [],
  result: null,       // {run, replay, portLog, portEnds}
  step: 0,
  followEnd: true,    // a re-run shows the last call unless a call was chosen
  marks: [],          // what the last run put into the editor: line classes and widgets
  selectedLine: null,
  timings: [],        // ms from a change to its screen drawn, one per run shown
  idleWaiters: [],
  pendingText: null,
};

function Hex(value, digits = 4) { return '0x' + value.toString(16).toUpperCase().padStart(digits, '0'); }

function Abgr(rgb) {
  return (0xff000000 | (rgb & 0xff) << 16 | (rgb & 0xff00) | (rgb >> 16 & 0xff)) >>> 0;
}

function Palette() { return page.palettes[$('palette').selectedIndex] || page.palettes[0]; }

function Zoom() { return Number($('zoom').value); }

function Calls() { return page.result ? page.result.run.report.calls : []; }

function Escape(text) {
  return String(text).replace(/[&<>"]/g, (c) => ({'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;'})[c]);
}

function OutText(out) {
  return Object.entries(out).map(([name, value]) => {
    if (typeof value === 'number' || typeof value === 'string') return `${name}=${value}`;  // "9A94:0000", "unwritten"
    if (value && typeof value === 'object') return `${name}=${JSON.stringify(value)}`;
    return `${name}=?`;
  }).join(' ');
}

// -- drawing

// Kept from one drawing to the next: making a fresh 720 x 400 image each time costs more
// than filling it.
const images = {};

function CanvasImage(canvas) {
  if (!images[canvas]) {
    const image = $(canvas).getContext('2d').createImageData(kWidth, kHeight);
    images[canvas] = {image, pixels: new Uint32Array(image.data.buffer)};
  }
  return images[canvas];
}

function DrawScreen() {
  const screen = CanvasImage('screen');
  const colors = Palette().rgb.map(Abgr);
  const values = page.result.replay.screen;
  for (let i = 0; i < kPixels; ++i) screen.pixels[i] = colors[values[i]];
  $('screen').getContext('2d').putImageData(screen.image, 0, 0);

  const marks = CanvasImage('changes');
  marks.pixels.fill(0);
  page.result.replay.Changes(page.step, (p) => { marks.pixels[p] = kChangeColor; });
  $('changes').getContext('2d').putImageData(marks.image, 0, 0);
}

function LayOutScreen() {
  const zoom = Zoom();
  const stack = $('screen-stack');
  stack.style.width = `${kWidth * zoom}px`;
  stack.style.height = `${($('aspect').checked ? kAspectHeight : kHeight) * zoom}px`;
}

// The screen as `gm720 run --png --scale ZOOM [--aspect] --palette NAME` writes it.
function DownloadPng() {
  if (!page.result) return;
  const zoom = Zoom();
  const width = kWidth * zoom;
  const height = ($('aspect').checked ? kAspectHeight : kHeight) * zoom;
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  const image = context.createImageData(width, height);
  const pixels = new Uint32Array(image.data.buffer);
  const rgb = Palette().rgb;
  const colors = rgb.map(Abgr);
  const screen = page.result.replay.screen;
  if (!$('aspect').checked) {
    for (let r = 0; r < height; ++r) {
      const row = Math.floor(r / zoom) * kWidth;
      for (let c = 0; c < width; ++c) pixels[r * width + c] = colors[screen[row + Math.floor(c / zoom)]];
    }
  } else {
    // As gm720 run --aspect stretches (src/host/picture.cpp): each PNG row shares the screen
    // rows it covers, in proportion, mixed in linear light.
    const toLinear = (c) => { c /= 255; return c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4); };
    const fromLinear = (l) => {
      const c = l <= 0.0031308 ? l * 12.92 : 1.055 * Math.pow(l, 1 / 2.4) - 0.055;
      return Math.round(Math.min(Math.max(c, 0), 1) * 255);
    };
    const linear = rgb.map((v) => [toLinear(v >> 16 & 0xff), toLinear(v >> 8 & 0xff), toLinear(v & 0xff)]);
    for (let r = 0; r < height; ++r) {
      const top = r * kHeight, bottom = top + kHeight;
      for (let x = 0; x < kWidth; ++x) {
        const mix = [0, 0, 0];
        for (let y = Math.floor(top / height); y < kHeight && y * height < bottom; ++y) {
          const weight = (Math.min(bottom, (y + 1) * height) - Math.max(top, y * height)) / kHeight;
          const color = linear[screen[y * kWidth + x]];
          for (let k = 0; k < 3; ++k) mix[k] += weight * color[k];
        }
        const pixel = Abgr(fromLinear(mix[0]) << 16 | fromLinear(mix[1]) << 8 | fromLinear(mix[2]));
        for (let c = x * zoom; c < (x + 1) * zoom; ++c) pixels[r * width + c] = pixel;
      }
    }
  }
  context.putImageData(image, 0, 0);
  canvas.toBlob((blob) => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = `gm720-call-${page.step}.png`;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }, 'image/png');
}

// -- the call list and the step

// The call list is drawn a screenful at a time, so that a script of thousands of calls costs
// no more to show than one of twenty.
const kCallRowHeight = 18;

function CallCells(i) {
  const call = Calls()[i];
  return [String(i), call.line ? String(call.line) : '—', call.entry, Hex(call.ax), Hex(call.dx), OutText(call.out)];
}

// The list's scroll position and height as last seen, so that drawing it forces no layout.
const callsView = {top: 0, height: 0};
const callRows = [];  // the row elements, reused from one drawing to the next

function DrawCalls() {
  const count = page.result ? Calls().length : 0;
  $('calls-sizer').style.height = `${count * kCallRowHeight}px`;
  const first = Math.floor(callsView.top / kCallRowHeight);
  const shown = Math.ceil(callsView.height / kCallRowHeight) + 1;
  while (callRows.length < shown) {
    const row = document.createElement('div');
    for (let c = 0; c < 6; ++c) row.appendChild(document.createElement('span'));
    $('calls-rows').appendChild(row);
    callRows.push(row);
  }
  $('calls-rows').style.top = `${first * kCallRowHeight}px`;
  const violating = page.result ? new Set(page.result.run.violations.map((v) => v.line)) : new Set();
  callRows.forEach((row, k) => {
    const i = first + k;
    row.hidden = i >= count;
    if (row.hidden) return;
    const {replay} = page.result;
    const classes = ['call', i < replay.kept && replay.callEnds[i] > replay.CallStart(i) ? 'drew' : '',
                     violating.has(Calls()[i].line) ? 'violation' : '', i === page.step ? 'selected' : ''];
    const className = classes.filter(Boolean).join(' ');
    if (row.className !== className) row.className = className;
    row.dataset.call = i;
    CallCells(i).forEach((text, c) => {
      if (row.children[c].textContent !== text) row.children[c].textContent = text;
    });
  });
}

// Scrolls the call list just far enough to show call `i`.
function RevealCall(i) {
  const top = i * kCallRowHeight;
  if (top < callsView.top) callsView.top = top;
  else if (top + kCallRowHeight > callsView.top + callsView.height) callsView.top = top + kCallRowHeight - callsView.height;
  DrawCalls();
  $('calls').scrollTop = callsView.top;
}

function MeasureCalls() {
  callsView.top = $('calls').scrollTop;
  callsView.height = $('calls').clientHeight;
  DrawCalls();
}

// The editor's part is done first and apart: CodeMirror measures itself at the end of an
// operation, and the rest of the page should not be laid out twice for it.
function ShowStep(step, {scroll = true} = {}) {
  if (!page.result) return;
  page.editor.operation(() => MarkCall(step, scroll));
  DrawStep(step, scroll);
}

function MarkCall(step, scroll) {
  const cm = page.editor;
  const call = Calls()[step];
  if (page.selectedLine !== null) cm.removeLineClass(page.selectedLine, 'background', 'gm720-call-line');
  page.selectedLine = null;
  if (call.line > 0 && call.line <= cm.lineCount()) {
    page.selectedLine = cm.addLineClass(call.line - 1, 'background', 'gm720-call-line');
    if (scroll) cm.scrollIntoView({line: call.line - 1, ch: 0}, 60);
  }
}

function DrawStep(step, scroll) {
  page.step = step;
  page.result.replay.To(step);
  DrawScreen();
  const call = Calls()[step];
  $('step').max = Calls().length - 1;
  $('step').value = step;
  const {kept} = page.result.replay;
  $('step-label').textContent =
      `call ${step} of ${Calls().length - 1}: ${call.line ? 'line ' + call.line : 'before line 1'}, ${call.entry}` +
      (step < kept ? '' : step === Calls().length - 1 ? ` (screens kept up to call ${kept - 1})`
                                                       : ` (not kept: the screen the run left)`);
  if (scroll) RevealCall(step);
  else DrawCalls();
  FillPorts();
  ShowHover();
}

function FillPorts() {
  const {portLog, portEnds} = page.result;
  const start = page.step > 0 ? portEnds[page.step - 1] : 0;
  const end = portEnds[page.step];
  const kShown = 2000;
  let text = `call ${page.step}: ${end - start} port writes (${portLog.length} in the run)\n`;
  for (let i = start; i < Math.min(end, start + kShown); ++i)
    text += `${Hex(portLog[i] >>> 8, 3)} ${Hex(portLog[i] & 0xff, 2)}\n`;
  if (end - start > kShown) text += `... ${end - start - kShown} more\n`;
  $('ports').textContent = text;
}

function FillDos() {
  const dos = page.result.run.report.dos;
  let html = '<table><thead><tr><th>segment</th><th>paragraphs</th><th>owner</th></tr></thead><tbody>';
  for (const b of dos.blocks) html += `<tr><td>${b.segment}</td><td>${b.paragraphs}</td><td>${b.owner}</td></tr>`;
  html += `</tbody></table><p>largest free block: ${dos.largestFree} paragraphs</p>`;
  html += `<p>DOS output:</p><pre>${Escape(dos.stdout || '(none)')}</pre>`;
  $('dos').innerHTML = '<p>At the end of the run:</p>' + html;
}

// -- hovering

let hoverPoint = null;  // {x, y} in screen pixels, while the pointer is over the screen

function ShowHover() {
  const box = $('hover');
  if (!hoverPoint || !page.result) return;
  const {x, y} = hoverPoint;
  const {replay} = page.result;
  const pixel = y * kWidth + x;
  const value = replay.screen[pixel];
  const owner = replay.owner[pixel];
  box.dataset.x = x;
  box.dataset.y = y;
  box.dataset.value = value;
  box.dataset.call = owner;
  if (page.step >= replay.kept) {
    box.dataset.call = box.dataset.line = '';
    box.textContent = `(${x}, ${y}) value ${value}: the calls that changed it are not kept`;
  } else if (owner < 0) {
    box.dataset.line = '';
    box.textContent = `(${x}, ${y}) value ${value}: no call has changed it`;
  } else {
    const call = Calls()[owner];
    box.dataset.line = call.line;
    box.textContent = `(${x}, ${y}) value ${value}: last changed by call ${owner}, line ${call.line}, ${call.entry}`;
  }
}

function PointAt(event) {
  const box = $('screen-stack').getBoundingClientRect();
  const x = Math.floor((event.clientX - box.left) * kWidth / box.width);
  const y = Math.floor((event.clientY - box.top) * kHeight / box.height);
  hoverPoint = x >= 0 && x < kWidth && y >= 0 && y < kHeight ? {x, y} : null;
  ShowHover();
}

// -- errors, findings and notes at their lines

function ClearMarks() {
  const cm = page.editor;
  for (const mark of page.marks) {
    if (mark.widget) mark.widget.clear();
    else if (mark.className) cm.removeLineClass(mark.line, 'background', mark.className);
    else cm.setGutterMarker(mark.line, 'gm720-marks', null);
  }
  page.marks = [];
}

function Mark(line, kind, text) {
  const cm = page.editor;
  if (!(line > 0 && line <= cm.lineCount())) return;
  const dot = document.createElement('span');
  dot.className = `gm720-mark ${kind}`;
  dot.title = text;
  page.marks.push({line: cm.setGutterMarker(line - 1, 'gm720-marks', dot)});
  if (kind !== 'note') {
    const className = `gm720-${kind}-line`;
    page.marks.push({line: cm.addLineClass(line - 1, 'background', className), className});
  }
  const message = document.createElement('div');
  message.className = `gm720-line-message ${kind}`;
  message.textContent = text;
  page.marks.push({widget: cm.addLineWidget(line - 1, message)});
}

function MarkFindings(run) {
  ClearMarks();
  for (const note of run.notes || []) Mark(note.line, 'note', note.text);
  for (const v of run.violations || []) Mark(v.line, 'violation', v.text);
  if (run.error) Mark(run.error.line, 'error', run.error.text);
}

function ListFindings(run) {
  const list = $('findings');
  list.innerHTML = '';
  for (const v of run.violations || []) {
    const item = document.createElement('li');
    item.textContent = v.text;
    item.onclick = () => page.editor.setCursor({line: v.line - 1, ch: 0});
    list.appendChild(item);
  }
  const status = $('status');
  if (run.error) {
    status.textContent = run.error.text;
    status.className = 'error';
  } else {
    // As gm720 run counts them: not the DriverInit the harness makes before line 1.
    const calls = run.report.calls.filter((c) => c.line > 0).length;
    status.textContent = `${calls} ${calls === 1 ? 'call' : 'calls'}, ${(run.violations || []).length} violations`;
    if (page.result && page.result.replay.kept < run.report.calls.length)
      status.textContent += `; too many pixel changes to keep the screen after every call past call ${page.result.replay.kept - 1}`;
    status.className = '';
  }
}

// -- runs

function RunScript(text) {
  page.pendingText = text;
  page.runner.Run(text);
}

function ShowResult(message, request) {
  const {run, arrays} = message.type === 'result' ? message : {run: null, arrays: null};
  if (!run) {
    $('status').textContent = `the driver's module stopped: ${message.message}`;
    $('status').className = 'error';
  } else if (!run.report || run.report.calls.length === 0) {
    // Nothing ran: keep the last screen, faded, until something does.
    page.editor.operation(() => MarkFindings(run));
    ListFindings(run);
    $('screen-stack').classList.add('stale');
  } else {
    // A script that stops at a line still shows what the lines before it drew.
    $('screen-stack').classList.remove('stale', 'loading');
    $('calls-loading')?.remove();
    const calls = run.report.calls.length;
    const keep = !page.followEnd && page.result ? Math.min(page.step, calls - 1) : calls - 1;
    const replay = new Replay(arrays, page.result && page.result.replay);
    page.result = {run, replay, portLog: arrays.portLog, portEnds: arrays.portEnds};
    page.editor.operation(() => {
      MarkFindings(run);
      MarkCall(keep, false);
    });
    ListFindings(run);
    DrawStep(keep, false);
    FillDos();
    if ($('panel-report').classList.contains('active')) FillReport();
  }
  // Laid out now, so that the time from the change includes the page's layout.
  void document.body.offsetHeight;
  const ms = performance.now() - request.since;
  page.timings.push(ms);
  $('timing').textContent = run && run.runMs !== undefined
      ? `run ${run.runMs.toFixed(1)} ms, shown ${ms.toFixed(1)} ms after the change` : '';
  if (request.text === page.pendingText) page.idleWaiters.splice(0).forEach((resolve) => resolve(ms));
}

function FillReport() {
  $('report').textContent = page.result ? JSON.stringify(page.result.run.report, null, 2) : '';
}

// -- the reference panels

function FillEntries(reference) {
  let rows = '';
  for (const e of reference.entries) {
    const args = e.args.map((a) => `${a.name}: ${a.kind}`).join(', ') || 'none';
    rows += `<tr data-slot="${e.slot}"><td>${e.slot}</td><td>${e.name}</td><td>${e.bytes}</td>` +
            `<td>${e.result}</td><td>${Escape(args)}</td></tr>`;
  }
  $('entries').tBodies[0].innerHTML = rows;
}

function AddCall(entry) {
  const cm = page.editor;
  const at = cm.getCursor();
  const text = [entry.name, ...entry.args.map((a) => a.name)].join(' ');
  cm.replaceRange((cm.getLine(at.line).trim() ? '\n' : '') + text, {line: at.line, ch: cm.getLine(at.line).length});
  cm.focus();
}

// -- set-up

function DefineMode() {
  CodeMirror.defineSimpleMode('gm720-calls', {
    start: [
      {regex: /#.*/, token: 'comment'},
      {regex: /"(?:[^\\"]|\\.)*"?/, token: 'string'},
      {regex: /@[a-z-]+/, token: 'meta'},
      {regex: /(?:bytes|words|ptr):[0-9A-Fa-f:,]*/, token: 'string-2'},
      {regex: /\bout\b/, token: 'keyword'},
      {regex: /-?(?:0x[0-9a-fA-F]+|\d+)\b/, token: 'number'},
      {regex: /[A-Za-z]\w*/, token: 'def'},
    ],
  });
}

function ScriptFromAddress() { return DecodeScript(location.hash); }

// -- boards: a Gerber file (and its drill files) converted as gm720 board converts them; while
// the editor holds the conversion, the wheel over the screen zooms (the dpi) about the point
// under the pointer and dragging pans (the origin), and the board is converted again.

const board = {files: null, dpi: null, origin: null, script: null, converting: null};

async function OpenBoardFiles(fileList) {
  const files = await Promise.all([...fileList].map(async (f) => ({name: f.name, text: await f.text()})));
  const gerber = files.find((f) => /%FS/.test(f.text));
  if (!gerber) {
    $('status').textContent = 'none of the files is a Gerber file (none has a %FS format statement)';
    $('status').className = 'error';
    return;
  }
  board.files = {gerber, drills: files.filter((f) => f !== gerber)};
  board.dpi = board.origin = null;
  ConvertBoard();
}

function ConvertBoard() {
  const request = {...board.files, dpi: board.dpi, origin: board.origin, zoom: 1};
  const converting = board.converting = page.runner.Convert(request).then((result) => {
    if (converting !== board.converting) return;  // a newer view asked for already
    if (result.error) {
      $('status').textContent = result.error;
      $('status').className = 'error';
      return;
    }
    board.dpi = result.dpi;
    board.origin = result.origin;
    board.script = result.script;
    $('example').value = '';
    page.editor.setValue(result.script);
  });
}

function BoardShown() { return board.script !== null && page.editor.getValue() === board.script; }

// The screen pixel under the pointer, in 720 x 400 screen pixels.
function ScreenPoint(event) {
  const r = $('screen').getBoundingClientRect();
  return {x: (event.clientX - r.left) * kWidth / r.width, y: (event.clientY - r.top) * kHeight / r.height};
}

function ZoomBoard(event) {
  if (!BoardShown()) return;
  event.preventDefault();
  const p = ScreenPoint(event);
  const [ox, oy] = board.origin;
  const bx = ox + p.x / board.dpi, by = oy + (kHeight - p.y) / board.dpi;
  const dpi = Math.max(1, Math.round(board.dpi * (event.deltaY < 0 ? 1.25 : 0.8)));
  board.origin = [bx - p.x / dpi, by - (kHeight - p.y) / dpi];
  board.dpi = dpi;
  ConvertBoard();
}

function PanBoard(from, to) {
  const [ox, oy] = board.origin;
  board.origin = [ox - (to.x - from.x) / board.dpi, oy + (to.y - from.y) / board.dpi];
  ConvertBoard();
}

function Start() {
  DefineMode();
  for (const name of Object.keys(gm720Examples)) {
    const option = document.createElement('option');
    option.value = option.textContent = name;
    $('example').appendChild(option);
  }
  const fromAddress = ScriptFromAddress();
  const first = fromAddress !== null ? fromAddress : gm720Examples.demo;
  $('example').value = fromAddress === null ? 'demo' : '';

  page.editor = CodeMirror($('editor'), {
    value: first,
    mode: 'gm720-calls',
    lineNumbers: true,
    gutters: ['CodeMirror-linenumbers', 'gm720-marks'],
  });
  page.editor.on('changes', () => {
    const text = page.editor.getValue();
    history.replaceState(null, '', '#calls=' + EncodeScript(text));
    page.followEnd = true;
    RunScript(text);
  });
  window.addEventListener('hashchange', () => {
    const text = ScriptFromAddress();
    if (text !== null && text !== page.editor.getValue()) page.editor.setValue(text);
  });

  $('example').onchange = () => {
    if ($('example').value) page.editor.setValue(gm720Examples[$('example').value]);
  };
  $('palette').onchange = () => { if (page.result) DrawScreen(); };
  $('zoom').onchange = $('aspect').onchange = LayOutScreen;
  $('show-changes').onchange = () => $('changes').classList.toggle('hidden', !$('show-changes').checked);
  $('download').onclick = DownloadPng;
  $('step').oninput = () => {
    page.followEnd = Number($('step').value) === Calls().length - 1;
    ShowStep(Number($('step').value));
  };
  $('calls').onscroll = MeasureCalls;
  new ResizeObserver(MeasureCalls).observe($('calls'));
  $('calls-rows').onclick = (event) => {
    const row = event.target.closest('.call');
    if (!row) return;
    page.followEnd = Number(row.dataset.call) === Calls().length - 1;
    ShowStep(Number(row.dataset.call));
  };
  $('entries').tBodies[0].onclick = (event) => {
    const row = event.target.closest('tr');
    if (row && page.reference) AddCall(page.reference.entries[Number(row.dataset.slot)]);
  };
  for (const tab of document.querySelectorAll('#tabs button')) {
    tab.onclick = () => {
      for (const other of document.querySelectorAll('#tabs button')) other.classList.toggle('active', other === tab);
      for (const panel of document.querySelectorAll('.panel'))
        panel.classList.toggle('active', panel.id === `panel-${tab.dataset.tab}`);
      if (tab.dataset.tab === 'report') FillReport();
      if (tab.dataset.tab === 'calls') MeasureCalls();
    };
  }
  const stack = $('screen-stack');
  $('open-board').onclick = () => $('board-files').click();
  $('board-files').onchange = () => { if ($('board-files').files.length) OpenBoardFiles($('board-files').files); };
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    if (event.dataTransfer && event.dataTransfer.files.length) OpenBoardFiles(event.dataTransfer.files);
  });
  stack.addEventListener('wheel', ZoomBoard, {passive: false});
  let dragFrom = null;
  stack.addEventListener('mousedown', (event) => { if (BoardShown()) dragFrom = ScreenPoint(event); });
  window.addEventListener('mouseup', (event) => {
    if (!dragFrom) return;
    const to = ScreenPoint(event);
    if (Math.hypot(to.x - dragFrom.x, to.y - dragFrom.y) >= 1) PanBoard(dragFrom, to);
    dragFrom = null;
  });
  stack.onmousemove = PointAt;
  stack.onmouseleave = () => { hoverPoint = null; };
  LayOutScreen();
  MeasureCalls();

  page.runner = new Runner((reference) => {
    if (!page.reference) {
      page.reference = reference;
      page.palettes = reference.palettes;
      $('palette').textContent = '';
      $('palette').disabled = false;
      for (const p of reference.palettes) {
        const option = document.createElement('option');
        option.textContent = p.name;
        $('palette').appendChild(option);
      }
      FillEntries(reference);
    }
  }, ShowResult);
  RunScript(first);
}

// What the browser test and a console user can drive: idle() resolves, with the time from
// change to screen, once the newest text has been run and shown.
window.playground = {
  get editor() { return page.editor; },
  get timings() { return page.timings; },
  get step() { return page.step; },
  get calls() { return Calls().map((c) => ({line: c.line, entry: c.entry})); },
  get runMs() { return page.result ? page.result.run.runMs : null; },
  get keptCalls() { return page.result ? page.result.replay.kept : 0; },
  revealCall: RevealCall,
  idle() {
    const runner = page.runner;
    if (runner && !runner.busy && !runner.waiting && page.timings.length > 0)
      return Promise.resolve(page.timings[page.timings.length - 1]);
    return new Promise((resolve) => page.idleWaiters.push(resolve));
  },
  rerun() {
    const promise = new Promise((resolve) => page.idleWaiters.push(resolve));
    RunScript(page.editor.getValue());
    return promise;
  },
};

Start();
