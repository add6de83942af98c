// One libopenmpt player of the demo's module, with the settings that come
// closest to the native build's mix: libxmp's defaults, linear
// interpolation and full stereo separation, and no Amiga resampler. The
// page's position player and the sound output's worklet each make one.
const StereoSeparationPercent = 2;
const InterpolationFilterLength = 3;
const ChunkFrames = 1024;

export function createSongPlayer(openmpt) {
  let module = 0;
  let wraps = 0;
  let lastOrder = 0;
  let bytes = null;
  let buffer = 0;
  let bufferFrames = 0;

  function cString(text) {
    const address = openmpt._malloc(text.length + 1);
    for (let i = 0; i < text.length; ++i) openmpt.HEAPU8[address + i] = text.charCodeAt(i);
    openmpt.HEAPU8[address + text.length] = 0;
    return address;
  }

  function setBoolean(name, value) {
    const address = cString(name);
    openmpt._openmpt_module_ctl_set_boolean(module, address, value ? 1 : 0);
    openmpt._free(address);
  }

  function destroy() {
    if (module !== 0) openmpt._openmpt_module_destroy(module);
    module = 0;
  }

  function create() {
    destroy();
    const address = openmpt._malloc(bytes.length);
    openmpt.HEAPU8.set(bytes, address);
    module = openmpt._openmpt_module_create_from_memory2(address, bytes.length, 0, 0, 0, 0, 0, 0, 0);
    openmpt._free(address);
    if (module === 0) return false;
    // Plays on from the song's restart at its end, as the native kit does.
    openmpt._openmpt_module_set_repeat_count(module, -1);
    openmpt._openmpt_module_set_render_param(module, StereoSeparationPercent, 100);
    openmpt._openmpt_module_set_render_param(module, InterpolationFilterLength, 2);
    setBoolean('render.resampler.emulate_amiga', false);
    return true;
  }

  // Room for frames of four-byte samples, two channels.
  function room(frames) {
    if (frames > bufferFrames) {
      if (buffer !== 0) openmpt._free(buffer);
      bufferFrames = Math.max(frames, ChunkFrames);
      buffer = openmpt._malloc(bufferFrames * 8);
    }
    return buffer;
  }

  return {
    load(moduleBytes) {
      bytes = moduleBytes;
      return create();
    },
    restart() {
      wraps = 0;
      lastOrder = 0;
      if (bytes !== null) create();
    },
    seek(order, row) {
      if (module === 0) return;
      openmpt._openmpt_module_set_position_order_row(module, order, row);
      lastOrder = order;
    },
    // Signed 16-bit, interleaved when stereo.
    renderInterleaved(frames, rate, channels) {
      const at = room(frames);
      if (module === 0) return new Int16Array(frames * channels);
      const done = channels === 1
        ? openmpt._openmpt_module_read_mono(module, rate, frames, at)
        : openmpt._openmpt_module_read_interleaved_stereo(module, rate, frames, at);
      const samples = new Int16Array(frames * channels);
      samples.set(openmpt.HEAP16.subarray(at >> 1, (at >> 1) + done * channels));
      // The order going back is the song's wrap, which libxmp counts too.
      const order = openmpt._openmpt_module_get_current_order(module);
      if (order < lastOrder) ++wraps;
      lastOrder = order;
      return samples;
    },
    // Into two float arrays, for the sound output.
    renderFloat(left, right, rate) {
      const frames = left.length;
      const at = room(frames);
      if (module === 0) return 0;
      const done = openmpt._openmpt_module_read_float_stereo(module, rate, frames, at, at + frames * 4);
      left.set(openmpt.HEAPF32.subarray(at >> 2, (at >> 2) + done));
      right.set(openmpt.HEAPF32.subarray((at >> 2) + frames, (at >> 2) + frames + done));
      return done;
    },
    order() { return module === 0 ? 0 : openmpt._openmpt_module_get_current_order(module); },
    row() { return module === 0 ? 0 : openmpt._openmpt_module_get_current_row(module); },
    orders() { return module === 0 ? 0 : openmpt._openmpt_module_get_num_orders(module); },
    wraps() { return wraps; },
    free() {
      destroy();
      bytes = null;
    },
  };
}
