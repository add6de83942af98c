// The sound output: plays the kit's mix as the page's program gives it,
// chunk after chunk in the order given, and tells the page how far it has
// come (frames taken) and from which of its own frames that count runs on.
// With nothing to play, or paused, it plays silence and its count stands:
// going on, it plays on from the sample where it stopped.
const ReportQuanta = 8;

class KitOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.channels = options.processorOptions.channels;
    this.chunks = [];
    this.at = 0;  // into the first chunk, in samples
    this.taken = 0;
    this.paused = false;
    this.offset = 0;  // currentFrame - taken while playing
    this.flowing = false;
    this.quanta = 0;
    this.port.onmessage = (message) => this.receive(message.data);
  }

  receive(message) {
    if (message.samples) this.chunks.push(message.samples);
    if (message.paused !== undefined) this.paused = message.paused;
  }

  report() {
    this.port.postMessage({ taken: this.taken, offset: this.offset, flowing: this.flowing });
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    let frame = 0;
    while (!this.paused && frame < left.length && this.chunks.length > 0) {
      const chunk = this.chunks[0];
      for (; frame < left.length && this.at < chunk.length; ++frame) {
        left[frame] = chunk[this.at] / 32768;
        right[frame] = chunk[this.at + this.channels - 1] / 32768;
        this.at += this.channels;
      }
      if (this.at >= chunk.length) {
        this.chunks.shift();
        this.at = 0;
      }
    }
    this.taken += frame;
    this.offset = currentFrame + left.length - this.taken;
    // The count stopped or goes on again: the page must know at once.
    const flowing = frame === left.length;
    if (flowing !== this.flowing || ++this.quanta >= ReportQuanta) {
      this.flowing = flowing;
      this.quanta = 0;
      this.report();
    }
    return true;
  }
}

registerProcessor('kit-output', KitOutput);
