// The playground's worker, bundled with the module into worker-bundle.js: it runs each
// script the page sends and answers with what the module made of it, so that a long script
// holds up this thread and never the page.
//   page -> worker  {type: 'run', id, text}
//   worker -> page  {type: 'ready', reference}
//                   {type: 'result', id, run, arrays}   run: the module's JSON, arrays: its buffers
//                   {type: 'failed', id, message}       the module stopped; the page starts anew
//   page -> worker  {type: 'board', id, request}     board files to convert (gm720_convert_board)
//   worker -> page  {type: 'board', id, board}       the script, or the error, and the mapping
const early = [];
let handle = (message) => early.push(message);
self.onmessage = (event) => handle(event.data);

createPlaygroundModule().then((module) => {
  const reference = JSON.parse(module.UTF8ToString(module._gm720_reference()));
  const call = (name, text) => {
    const bytes = module.lengthBytesUTF8(text) + 1;
    const input = module._malloc(bytes);
    module.stringToUTF8(text, input, bytes);
    const output = module.UTF8ToString(module[name](input));
    module._free(input);
    return output;
  };
  handle = (message) => {
    if (message.type === 'board') {
      try {
        const board = JSON.parse(call('_gm720_convert_board', JSON.stringify(message.request)));
        self.postMessage({type: 'board', id: message.id, board});
      } catch (e) {
        self.postMessage({type: 'board', id: message.id, board: {error: String(e)}});
      }
      return;
    }
    if (message.type !== 'run') return;
    try {
      const start = performance.now();
      const bytes = module.lengthBytesUTF8(message.text) + 1;
      const text = module._malloc(bytes);
      module.stringToUTF8(message.text, text, bytes);
      const run = JSON.parse(module.UTF8ToString(module._gm720_run(text)));
      module._free(text);
      const arrays = {};
      for (const [name, [address, count, size]] of Object.entries(run.buffers || {})) {
        arrays[name] = size === 1 ? module.HEAPU8.slice(address, address + count)
                                  : module.HEAPU32.slice(address >> 2, (address >> 2) + count);
      }
      delete run.buffers;
      run.workerMs = performance.now() - start;
      run.postedAt = performance.timeOrigin + performance.now();
      run.startedAt = performance.timeOrigin + start;
      self.postMessage({type: 'result', id: message.id, run, arrays},
                       Object.values(arrays).map((a) => a.buffer));
    } catch (e) {
      self.postMessage({type: 'failed', id: message.id, message: String(e)});
    }
  };
  self.postMessage({type: 'ready', reference});
  early.splice(0).forEach(handle);
});
